#include "shared/widgets/box_shadow.h"

#include <QCache>
#include <QPainter>
#include <QPainterPath>
#include <QQuickWindow>
#include <QSGImageNode>

#include <cmath>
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
    path.moveTo(rect.left() + top, rect.top());
    path.arcTo(QRectF(rect.right() - 2 * top, rect.top(), 2 * top, 2 * top), 90, -90);
    path.arcTo(QRectF(rect.right() - 2 * bottom, rect.bottom() - 2 * bottom, 2 * bottom, 2 * bottom), 0, -90);
    path.arcTo(QRectF(rect.left(), rect.bottom() - 2 * bottom, 2 * bottom, 2 * bottom), 270, -90);
    path.arcTo(QRectF(rect.left(), rect.top(), 2 * top, 2 * top), 180, -90);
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
    bool operator==(const CacheKey &) const = default;
};

size_t qHash(const CacheKey &key, size_t seed = 0)
{
    return qHashMulti(seed, key.box.width(), key.box.height(), key.radius, key.bottom, key.dpr);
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

QImage BoxShadow::render(QSize box, qreal radius, qreal bottomRadius, qreal dpr)
{
    const CacheKey key{box, radius, bottomRadius, dpr};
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

QSGNode *BoxShadow::updatePaintNode(QSGNode *old, UpdatePaintNodeData *)
{
    const QSize box(qRound(width()), qRound(height()));
    if (box.isEmpty() || !window()) {
        delete old;
        return nullptr;
    }
    auto *node = static_cast<QSGImageNode *>(old);
    if (!node) {
        node = window()->createImageNode();
        node->setOwnsTexture(true);
        m_dirty = true;
    }
    if (m_dirty) {
        const qreal bottom = m_bottomRadius < 0 ? m_radius : m_bottomRadius;
        node->setTexture(window()->createTextureFromImage(render(box, m_radius, bottom, window()->effectiveDevicePixelRatio())));
        node->setFiltering(QSGTexture::Linear);
        m_dirty = false;
    }
    const int m = margin();
    node->setRect(QRectF(-m, -m, box.width() + 2 * m, box.height() + 2 * m));
    return node;
}
