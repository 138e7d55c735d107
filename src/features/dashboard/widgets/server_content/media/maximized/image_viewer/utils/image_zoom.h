#pragma once

#include <QPointF>
#include <QRectF>
#include <QSizeF>
#include <QString>

#include <optional>

// The image viewer's zoom: one scale s (1 to 5) on both axes and a translation (tx, ty) of the
// scaled image inside its box, in the box's logical pixels. The translation always keeps the
// scaled image over the whole box: −(s − 1) × W ≤ tx ≤ 0, the same for ty with H.
struct ZoomTransform
{
    double scale = 1;
    double tx = 0;
    double ty = 0;

    bool operator==(const ZoomTransform &) const = default;
    bool isIdentity() const { return scale == 1 && tx == 0 && ty == 0; }
};

// The zoom and minimap steps, without a window. Each step that changes nothing (a zero wheel
// delta, a scale already at its bound, an empty box or minimap) gives no transformation.
namespace image_zoom {

constexpr double minScale = 1;
constexpr double maxScale = 5;
constexpr double previewSide = 150;

// Above 1.001: the minimap may show and the box takes the minimap's pointer.
bool isZoomed(const ZoomTransform &transform);
// What Escape resets: a scale off 1 by more than 0.005 or a translation beyond 1 px.
bool hasZoomModifications(const ZoomTransform &transform);

// One wheel step over the main image with the pointer at `pointer` in a box of `box`: 1.1 times
// per step up (dy < 0), 0.9 per step down, about the pointer; at 1.001 or less the identity.
std::optional<ZoomTransform> wheel(const ZoomTransform &current, double dy, QPointF pointer, QSizeF box);
// One wheel step over the minimap of `preview`: the image point the pointer marks there stays.
std::optional<ZoomTransform> previewWheel(const ZoomTransform &current, double dy, QPointF pointer, QSizeF preview, QSizeF box);
// A press or drag at `pointer` in the minimap centres the viewport on it as far as it can go.
std::optional<ZoomTransform> previewPress(const ZoomTransform &current, QPointF pointer, QSizeF preview, QSizeF box);
// A drag by `delta` over the main image, kept inside the image's bounds.
ZoomTransform pan(const ZoomTransform &current, QPointF delta, QSizeF box);

// Width over height: the size the image reported, else the metadata's "width" and "height"
// read as decimal texts, else 16:9. Only a finite positive ratio counts.
double aspectRatio(QSizeF reported, const std::optional<QString> &metadataWidth, const std::optional<QString> &metadataHeight);
// The viewer's box in the space offered: the full width at the aspect, narrower when too tall.
QSizeF fittedBox(QSizeF space, double aspect);
// The minimap: 150 on its longer side, the image's aspect.
QSizeF previewSize(double aspect);
// The visible part of the image in minimap coordinates.
QRectF viewportRect(const ZoomTransform &transform, QSizeF box, QSizeF preview);
// Where the minimap's 1 px outline of `viewport` runs so that it stays inside the minimap;
// none when the minimap is empty.
std::optional<QRectF> outlineRect(QRectF viewport, QSizeF preview);

} // namespace image_zoom
