#include "shared/widgets/box_shadow.h"

#include <QCache>
#include <QPainter>
#include <QPainterPath>
#include <QQuickWindow>
#include <QSGImageNode>

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

namespace {

struct Layer
{
    int alpha;
    QPointF offset;
    qreal blur;
    qreal spread;
};

constexpr Layer kLayers[] = {
    {0x1A, {0, 1}, 3, 0},
    {0x33, {0, 4}, 6, 0},
    {0x33, {0, 12}, 6, -4},
};

// A blur radius as a Gaussian sigma, the usual conversion for box shadows.
qreal sigmaOf(qreal blur) { return blur > 0 ? blur * 0.57735 + 0.5 : 0; }

QPainterPath roundedBox(const QRectF &rect, qreal top, qreal bottom)
{
    top = std::clamp(top, 0.0, std::min(rect.width(), rect.height()) / 2);
    bottom = std::clamp(bottom, 0.0, std::min(rect.width(), rect.height()) / 2);
    QPainterPath path;
    // arcTo skips an empty rectangle, which would cut a square corner off diagonally.
    const auto corner = [&path](QPointF point, qreal radius, QPointF inward, qreal startAngle) {
        if (radius > 0)
            path.arcTo(QRectF(point, point + 2 * radius * inward).normalized(), startAngle, -90);
        else
            path.lineTo(point);
    };
    path.moveTo(rect.left() + top, rect.top());
    corner(rect.topRight(), top, QPointF(-1, 1), 90);
    corner(rect.bottomRight(), bottom, QPointF(-1, -1), 0);
    corner(rect.bottomLeft(), bottom, QPointF(1, -1), 270);
    corner(rect.topLeft(), top, QPointF(1, 1), 180);
    path.closeSubpath();
    return path;
}

// Separable Gaussian blur of the alpha channel of a premultiplied black picture.
void blurAlpha(QImage &image, qreal sigma)
{
    if (sigma <= 0)
        return;
    const int reach = int(std::ceil(sigma * 3));
    std::vector<float> kernel(2 * reach + 1);
    float sum = 0;
    for (int i = -reach; i <= reach; ++i)
        sum += kernel[i + reach] = float(std::exp(-(i * i) / (2 * sigma * sigma)));
    for (float &k : kernel)
        k /= sum;

    const int w = image.width();
    const int h = image.height();
    std::vector<float> alpha(size_t(w) * h), pass(size_t(w) * h);
    for (int y = 0; y < h; ++y) {
        const auto *line = reinterpret_cast<const QRgb *>(image.constScanLine(y));
        for (int x = 0; x < w; ++x)
            alpha[size_t(y) * w + x] = float(qAlpha(line[x]));
    }
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            float v = 0;
            for (int i = -reach; i <= reach; ++i)
                v += kernel[i + reach] * alpha[size_t(y) * w + std::clamp(x + i, 0, w - 1)];
            pass[size_t(y) * w + x] = v;
        }
    for (int y = 0; y < h; ++y) {
        auto *line = reinterpret_cast<QRgb *>(image.scanLine(y));
        for (int x = 0; x < w; ++x) {
            float v = 0;
            for (int i = -reach; i <= reach; ++i)
                v += kernel[i + reach] * pass[size_t(std::clamp(y + i, 0, h - 1)) * w + x];
            line[x] = qRgba(0, 0, 0, std::clamp(int(std::lround(v)), 0, 255));
        }
    }
}

struct CacheKey
{
    QSize box;
    qreal radius;
    qreal bottom;
    qreal dpr;
    QRgb fill;
    bool operator==(const CacheKey &) const = default;
};

size_t qHash(const CacheKey &key, size_t seed = 0)
{
    return qHashMulti(seed, key.box.width(), key.box.height(), key.radius, key.bottom, key.dpr, key.fill);
}

QCache<CacheKey, QImage> &cache()
{
    static QCache<CacheKey, QImage> images(64 * 1024 * 1024);
    return images;
}

} // namespace

BoxShadow::BoxShadow(QQuickItem *parent) : QQuickItem(parent)
{
    setFlag(ItemHasContents);
}

void BoxShadow::setRadius(qreal radius)
{
    if (qFuzzyCompare(m_radius, radius))
        return;
    m_radius = radius;
    m_dirty = true;
    update();
    emit radiusChanged();
}

void BoxShadow::setFill(const QColor &fill)
{
    if (m_fill == fill)
        return;
    m_fill = fill;
    m_dirty = true;
    update();
    emit fillChanged();
}

void BoxShadow::setBottomRadius(qreal radius)
{
    if (qFuzzyCompare(m_bottomRadius, radius))
        return;
    m_bottomRadius = radius;
    m_dirty = true;
    update();
    emit bottomRadiusChanged();
}

int BoxShadow::margin()
{
    int reach = 0;
    for (const Layer &layer : kLayers)
        reach = std::max(reach, int(std::ceil(sigmaOf(layer.blur) * 3 + std::abs(layer.offset.y()) + std::max(layer.spread, 0.0))));
    return reach;
}

QImage BoxShadow::render(QSize box, qreal radius, qreal bottomRadius, qreal dpr, const QColor &fill)
{
    const CacheKey key{box, radius, bottomRadius, dpr, fill.alpha() > 0 ? fill.rgba() : 0};
    if (const QImage *cached = cache().object(key))
        return *cached;

    const int m = margin();
    const QSize pixels = ((box + QSize(2 * m, 2 * m)).toSizeF() * dpr).toSize();
    QImage result(pixels, QImage::Format_ARGB32_Premultiplied);
    result.fill(Qt::transparent);
    QPainter out(&result);
    for (const Layer &layer : kLayers) {
        QImage image(pixels, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        {
            QPainter painter(&image);
            painter.setRenderHint(QPainter::Antialiasing);
            painter.scale(dpr, dpr);
            const QRectF shape = QRectF(QPointF(m, m), box.toSizeF())
                                     .adjusted(-layer.spread, -layer.spread, layer.spread, layer.spread)
                                     .translated(layer.offset);
            painter.fillPath(roundedBox(shape, radius + layer.spread, bottomRadius + layer.spread), QColor(0, 0, 0, layer.alpha));
        }
        blurAlpha(image, sigmaOf(layer.blur) * dpr);
        out.drawImage(0, 0, image);
    }
    if (fill.alpha() > 0) {
        out.setRenderHint(QPainter::Antialiasing);
        out.scale(dpr, dpr);
        out.fillPath(roundedBox(QRectF(QPointF(m, m), box.toSizeF()), radius, bottomRadius), fill);
    }
    out.end();
    result.setDevicePixelRatio(dpr);
    const qsizetype cost = qsizetype(result.sizeInBytes());
    cache().insert(key, new QImage(result), cost);
    return result;
}

void BoxShadow::geometryChange(const QRectF &newGeometry, const QRectF &oldGeometry)
{
    QQuickItem::geometryChange(newGeometry, oldGeometry);
    if (newGeometry.size() != oldGeometry.size()) {
        m_dirty = true;
        update();
    }
}

namespace {

// Far enough from every corner and every blurred edge of every layer, the picture's columns
// (and rows) are all alike. The shadow of a large box is drawn from the picture of a small
// one that still holds such alike columns and rows: one of them, `middle`, is stretched, the
// rest drawn one to one.
struct Slicing
{
    QSize core;
    QPoint middle;  // in the core's picture, logical pixels
};

Slicing slicingOf(QSize box, qreal radius, qreal bottomRadius)
{
    int blurReach = 0;
    qreal topShift = 0;
    qreal bottomShift = 0;
    for (const Layer &layer : kLayers) {
        blurReach = std::max(blurReach, int(std::ceil(sigmaOf(layer.blur) * 3)));
        topShift = std::max(topShift, layer.offset.y() - layer.spread);
        bottomShift = std::max(bottomShift, -layer.offset.y() - layer.spread);
    }
    const int corner = int(std::ceil(std::max({radius, bottomRadius, 0.0}))) + blurReach + 2;
    const int top = int(std::ceil(topShift));
    const int m = BoxShadow::margin();
    Slicing slicing;
    slicing.core = QSize(std::min(box.width(), 2 * corner + 4),
                         std::min(box.height(), 2 * corner + top + int(std::ceil(bottomShift)) + 4));
    slicing.middle = QPoint(m + corner + 2, m + top + corner + 2);
    return slicing;
}

class ShadowNode : public QSGNode
{
public:
    std::unique_ptr<QSGTexture> texture;
    QSize core;
    QSize box;
    // The part of the picture that is not fully transparent, in logical pixels.
    QRect drawn;
};

// Most of the margin is empty: the layers fall downwards and blur less far than the margin
// allows for. What lies outside is not drawn, as every pixel drawn is blended.
QRect drawnPart(const QImage &image)
{
    int left = image.width(), right = -1, top = image.height(), bottom = -1;
    for (int y = 0; y < image.height(); ++y) {
        const auto *line = reinterpret_cast<const QRgb *>(image.constScanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            if (qAlpha(line[x]) == 0)
                continue;
            left = std::min(left, x);
            right = std::max(right, x);
            top = std::min(top, y);
            bottom = std::max(bottom, y);
        }
    }
    if (right < 0)
        return {};
    const qreal dpr = image.devicePixelRatio();
    return QRect(QPoint(int(std::floor(left / dpr)), int(std::floor(top / dpr))),
                 QPoint(int(std::ceil((right + 1) / dpr)) - 1, int(std::ceil((bottom + 1) / dpr)) - 1));
}

struct Span
{
    qreal from, to;        // in the picture, logical pixels
    qreal target, length;  // in the item
};

// The spans of one axis, drawing the picture only from `first` to `last` (inclusive).
QList<Span> spans(int core, int box, int middle, int margin, int first, int last)
{
    const int whole = core + 2 * margin;
    QList<Span> result;
    if (core == box) {
        result = {{0, qreal(whole), qreal(-margin), qreal(whole)}};
    } else {
        const int stretch = box - core + 1;
        result = {{0, qreal(middle), qreal(-margin), qreal(middle)},
                  {qreal(middle), qreal(middle + 1), qreal(middle - margin), qreal(stretch)},
                  {qreal(middle + 1), qreal(whole), qreal(middle - margin + stretch), qreal(whole - middle - 1)}};
    }
    Span &start = result.first();
    const qreal skipped = std::clamp(qreal(first), start.from, start.to) - start.from;
    start.from += skipped;
    start.target += skipped;
    start.length -= skipped;
    Span &end = result.last();
    const qreal cut = end.to - std::clamp(qreal(last + 1), end.from, end.to);
    end.to -= cut;
    end.length -= cut;
    return result;
}

} // namespace

QSGNode *BoxShadow::updatePaintNode(QSGNode *old, UpdatePaintNodeData *)
{
    const QSize box(qRound(width()), qRound(height()));
    if (box.isEmpty() || !window()) {
        delete old;
        return nullptr;
    }
    const qreal dpr = window()->effectiveDevicePixelRatio();
    // Slices of a picture at a fractional scale would not meet on whole pixels.
    const bool wholeScale = qFuzzyCompare(dpr, std::round(dpr));
    const qreal bottom = m_bottomRadius < 0 ? m_radius : m_bottomRadius;
    const Slicing slicing = wholeScale ? slicingOf(box, m_radius, bottom) : Slicing{box, {}};
    const QSize core = slicing.core;

    auto *node = static_cast<ShadowNode *>(old);
    if (!node) {
        node = new ShadowNode;
        m_dirty = true;
    }
    if (m_dirty || node->core != core) {
        const QImage picture = render(core, m_radius, bottom, dpr, m_fill);
        node->drawn = drawnPart(picture);
        // From the shared atlas: the cards of a list then draw their shadows in one batch, and
        // what lies on each card (avatar, texts) can batch across cards too, which a texture of
        // each card's own, lying under everything on it, prevented.
        node->texture.reset(window()->createTextureFromImage(picture, QQuickWindow::TextureCanUseAtlas));
        node->texture->setFiltering(QSGTexture::Linear);
        node->core = core;
        node->box = QSize();
        m_dirty = false;
    }
    if (node->box != box) {
        while (QSGNode *child = node->firstChild())
            delete child;
        const int m = margin();
        const QRect drawn = node->drawn;
        for (const Span &row : spans(core.height(), box.height(), slicing.middle.y(), m, drawn.top(), drawn.bottom())) {
            for (const Span &column : spans(core.width(), box.width(), slicing.middle.x(), m, drawn.left(), drawn.right())) {
                QSGImageNode *slice = window()->createImageNode();
                slice->setTexture(node->texture.get());
                slice->setFiltering(QSGTexture::Linear);
                slice->setSourceRect(QRectF(column.from * dpr, row.from * dpr, (column.to - column.from) * dpr, (row.to - row.from) * dpr));
                slice->setRect(QRectF(column.target, row.target, column.length, row.length));
                node->appendChildNode(slice);
            }
        }
        node->box = box;
    }
    return node;
}
