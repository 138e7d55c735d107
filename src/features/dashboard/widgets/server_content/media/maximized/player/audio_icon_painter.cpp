/*
 * Draws an SVG icon filled with a moving gradient. The icon's shape is rendered once per source
 * and pixel size and kept, so a change of shift only repeats the cheaper gradient fill.
 */
#include "audio_icon_painter.h"

#include <QPainter>
#include <QQuickWindow>
#include <QSvgRenderer>

#include "features/dashboard/widgets/server_content/media/maximized/utils/maximized_media_colours.h"

AudioIconPainter::AudioIconPainter(QQuickItem *parent) : QQuickPaintedItem(parent)
{
    setAntialiasing(true);
}

void AudioIconPainter::setSource(const QString &source)
{
    if (source == m_source)
        return;
    m_source = source;
    // The null image has no size, which makes the next paint render the new source.
    m_shape = QImage();
    update();
    emit sourceChanged();
}

void AudioIconPainter::setShift(qreal shift)
{
    if (qFuzzyCompare(shift, m_shift))
        return;
    m_shift = shift;
    update();
    emit shiftChanged();
}

void AudioIconPainter::paint(QPainter *painter)
{
    const qreal dpr = window() ? window()->effectiveDevicePixelRatio() : 1.0;
    const QSize pixels = (size() * dpr).toSize();
    if (pixels.isEmpty())
        return;
    // Sizes are in device pixels: a 48 × 48 item at a ratio of 1.5 needs a 72 × 72 shape, drawn
    // back into 48 × 48 below.
    if (m_shape.size() != pixels) {
        m_shape = QImage(pixels, QImage::Format_ARGB32_Premultiplied);
        m_shape.fill(Qt::transparent);
        QSvgRenderer svg(m_source.startsWith(QLatin1String("assets/")) ? QLatin1String(":/") + m_source : m_source);
        QPainter shapePainter(&m_shape);
        svg.render(&shapePainter, QRectF(QPointF(0, 0), pixels));
    }
    // Painting on this copy detaches it, so the kept shape stays unfilled for the next frame.
    QImage picture = m_shape;
    {
        // The gradient shows through the icon's shape only.
        QPainter fill(&picture);
        fill.setCompositionMode(QPainter::CompositionMode_SourceIn);
        const QRectF box(QPointF(0, 0), pixels);
        fill.fillRect(box, MaximizedMediaColours::audioIconLoopingGradient(box, QTransform::fromTranslate(m_shift * box.width(), 0)));
    }
    painter->drawImage(QRectF(QPointF(0, 0), size()), picture);
}
