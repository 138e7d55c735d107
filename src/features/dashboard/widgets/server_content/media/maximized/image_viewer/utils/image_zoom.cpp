/*
 * Computes the viewer's zoom, pan, minimap and layout geometry from plain values and keeps no
 * state. The zoom and pan steps take the current transform and build a new one, with each
 * translation held between -(scale - 1) × side and 0. fittedBox() and previewSize() give the two
 * boxes, viewportRect() maps a transform onto the minimap, and outlineRect() fits a stroke around
 * that part. Translations are in box pixels, so a transform must be used with the box it was made
 * for.
 */
#include "image_zoom.h"

#include <algorithm>
#include <cmath>

namespace image_zoom {

namespace {

constexpr double zoomedAbove = 1.001;
constexpr double stepUp = 1.1;
constexpr double stepDown = 0.9;

double clampScale(double scale)
{
    return std::clamp(scale, minScale, maxScale);
}

// Clamps with the bounds in either order, as std::clamp requires lo <= hi.
double bound(double value, double low, double high)
{
    return std::clamp(value, std::min(low, high), std::max(low, high));
}

// Replaces an empty side by 1, so the translation range in the wheel steps does not collapse or
// turn over.
double orOne(double side)
{
    return side > 0 ? side : 1;
}

// The scale one wheel step gives, or none when it does not move.
std::optional<double> steppedScale(double current, double dy)
{
    if (dy == 0)
        return std::nullopt;
    // Steps multiply, so up and down do not cancel out: 2 goes to 2.2 and then to 1.98. A step up
    // from 4.8 is held at 5.
    const double next = clampScale(dy < 0 ? current * stepUp : current * stepDown);
    if (std::abs(next - current) < 0.001)
        return std::nullopt;
    return next;
}

std::optional<double> positive(const std::optional<QString> &text)
{
    if (!text)
        return std::nullopt;
    bool ok = false;
    const double value = text->trimmed().toDouble(&ok);
    // "1920" passes, while "0", "-5" and "inf" give nothing, which keeps the later division valid.
    if (!ok || !std::isfinite(value) || value <= 0)
        return std::nullopt;
    return value;
}

bool usableRatio(double ratio)
{
    return std::isfinite(ratio) && ratio > 0;
}

} // namespace

bool isZoomed(const ZoomTransform &transform)
{
    return transform.scale > zoomedAbove;
}

bool hasZoomModifications(const ZoomTransform &transform)
{
    return std::abs(transform.scale - 1) > 0.005 || std::abs(transform.tx) > 1 || std::abs(transform.ty) > 1;
}

std::optional<ZoomTransform> wheel(const ZoomTransform &current, double dy, QPointF pointer, QSizeF box)
{
    const std::optional<double> next = steppedScale(current.scale, dy);
    if (!next)
        return std::nullopt;
    // Snapping to the identity also drops any leftover translation: from 1.1 a step down gives
    // 0.99, clamped to 1.
    if (*next <= zoomedAbove)
        return ZoomTransform{};
    // A point p of the image is drawn at tx + scale × p, and keeping it under the pointer gives
    // the formula below. At scale 2, tx -100 and pointer x 50, a step up has k 1.1 and gives tx
    // -115.
    const double k = *next / current.scale;
    const double width = orOne(box.width());
    const double height = orOne(box.height());
    return ZoomTransform{*next, bound(k * current.tx + pointer.x() * (1 - k), -(*next - 1) * width, 0),
                         bound(k * current.ty + pointer.y() * (1 - k), -(*next - 1) * height, 0)};
}

std::optional<ZoomTransform> previewWheel(const ZoomTransform &current, double dy, QPointF pointer, QSizeF preview, QSizeF box)
{
    // Written as a negation so that NaN is refused as well.
    if (!(preview.width() > 0) || !(preview.height() > 0))
        return std::nullopt;
    const std::optional<double> next = steppedScale(current.scale, dy);
    if (!next)
        return std::nullopt;
    if (*next <= zoomedAbove)
        return ZoomTransform{};
    const double u = std::clamp(pointer.x() / preview.width(), 0.0, 1.0);
    const double v = std::clamp(pointer.y() / preview.height(), 0.0, 1.0);
    // The marked point lies at tx + u × width × scale, so tx must fall by u × width × delta. With
    // u 0.5, width 400 and a scale from 2 to 2.2, that is 40.
    const double delta = *next - current.scale;
    const double width = orOne(box.width());
    const double height = orOne(box.height());
    return ZoomTransform{*next, bound(current.tx - u * width * delta, -(*next - 1) * width, 0),
                         bound(current.ty - v * height * delta, -(*next - 1) * height, 0)};
}

std::optional<ZoomTransform> previewPress(const ZoomTransform &current, QPointF pointer, QSizeF preview, QSizeF box)
{
    const double pw = preview.width();
    const double ph = preview.height();
    const double width = box.width();
    const double height = box.height();
    const double scale = clampScale(current.scale);
    if (!(pw > 0) || !(ph > 0) || !(width > 0) || !(height > 0) || scale <= zoomedAbove)
        return std::nullopt;
    // At scale 2 a 150 wide minimap shows a part 75 wide. A press at x 100 puts its left edge at
    // 62.5, and in a box 400 wide tx becomes about -333.
    const double vw = pw / scale;
    const double vh = ph / scale;
    const double left = std::clamp(pointer.x() - vw / 2, 0.0, std::max(pw - vw, 0.0));
    const double top = std::clamp(pointer.y() - vh / 2, 0.0, std::max(ph - vh, 0.0));
    return ZoomTransform{current.scale, bound(-(left / pw) * scale * width, -(scale - 1) * width, 0),
                         bound(-(top / ph) * scale * height, -(scale - 1) * height, 0)};
}

ZoomTransform pan(const ZoomTransform &current, QPointF delta, QSizeF box)
{
    // At scale 1 both bounds are 0, so the image cannot be dragged.
    return ZoomTransform{current.scale, bound(current.tx + delta.x(), -(current.scale - 1) * std::max(box.width(), 0.0), 0),
                         bound(current.ty + delta.y(), -(current.scale - 1) * std::max(box.height(), 0.0), 0)};
}

double aspectRatio(QSizeF reported, const std::optional<QString> &metadataWidth, const std::optional<QString> &metadataHeight)
{
    if (reported.width() > 0 && reported.height() > 0) {
        const double ratio = reported.width() / reported.height();
        if (usableRatio(ratio))
            return ratio;
    }
    const std::optional<double> width = positive(metadataWidth);
    const std::optional<double> height = positive(metadataHeight);
    if (width && height && usableRatio(*width / *height))
        return *width / *height;
    return 16.0 / 9.0;
}

QSizeF fittedBox(QSizeF space, double aspect)
{
    const double maxWidth = std::max(space.width(), 0.0);
    const double maxHeight = std::max(space.height(), 0.0);
    double width = maxWidth;
    double height = maxHeight > 0 && aspect > 0 ? width / aspect : maxHeight;
    // A space of 1000 × 400 at 16:9 first gives a height of 562.5, so the box becomes about 711 ×
    // 400.
    if (maxHeight > 0 && height > maxHeight) {
        height = maxHeight;
        width = height * aspect;
    }
    return {width, height};
}

QSizeF previewSize(double aspect)
{
    double width = previewSide;
    double height = aspect > 0 ? previewSide / aspect : previewSide;
    // An aspect of 2 gives 150 × 75; an aspect of 0.5 first gives a height of 300 and is turned
    // into 75 × 150.
    if (aspect > 0 && height > previewSide) {
        height = previewSide;
        width = previewSide * aspect;
    }
    return {width, height};
}

QRectF viewportRect(const ZoomTransform &transform, QSizeF box, QSizeF preview)
{
    const double scale = clampScale(transform.scale);
    const double fraction = std::clamp(1 / scale, 0.0, 1.0);
    // With tx -200, a box 400 wide and scale 2, u is 0.25 and the fraction 0.5, so a 150 wide
    // minimap marks 37.5 to 112.5.
    const double u = box.width() > 0 ? std::clamp(-transform.tx / (box.width() * scale), 0.0, 1 - fraction) : 0;
    const double v = box.height() > 0 ? std::clamp(-transform.ty / (box.height() * scale), 0.0, 1 - fraction) : 0;
    return QRectF(QPointF(u * preview.width(), v * preview.height()),
                  QPointF((u + fraction) * preview.width(), (v + fraction) * preview.height()));
}

std::optional<QRectF> outlineRect(QRectF viewport, QSizeF preview)
{
    const double pw = preview.width();
    const double ph = preview.height();
    if (!(pw > 0) || !(ph > 0))
        return std::nullopt;
    const double w = std::clamp(viewport.width(), 0.0, pw);
    const double h = std::clamp(viewport.height(), 0.0, ph);
    const double left = std::clamp(viewport.left(), 0.0, std::max(pw - w, 0.0));
    const double top = std::clamp(viewport.top(), 0.0, std::max(ph - h, 0.0));
    // The stroke reaches half a pixel to each side of its path, so a viewport from 0 to 150 gets a
    // path from 0.5 to 149.5.
    const double iw = std::max(w - 1, 0.0);
    const double ih = std::max(h - 1, 0.0);
    // On a minimap narrower than 1 px the upper limit falls below 0.5, which bound() accepts and
    // std::clamp does not.
    const double x = bound(left + 0.5, 0.5, pw - 0.5 - iw);
    const double y = bound(top + 0.5, 0.5, ph - 0.5 - ih);
    return QRectF(x, y, iw, ih);
}

} // namespace image_zoom
