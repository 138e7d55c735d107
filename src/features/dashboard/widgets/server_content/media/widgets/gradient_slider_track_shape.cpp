/*
 * Paints a slider track: a setter that changes its value schedules a repaint and emits the one
 * shared signal, and paint() lays the filled part over the pill that preferredRect() places.
 */
#include "gradient_slider_track_shape.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

#include "shared/utils/app_colours.h"

GradientSliderTrackShape::GradientSliderTrackShape(QQuickItem *parent) : QQuickPaintedItem(parent)
{
    setAntialiasing(true);
}

void GradientSliderTrackShape::setTrackHeight(qreal height)
{
    if (qFuzzyCompare(height, m_trackHeight))
        return;
    m_trackHeight = height;
    update();
    emit shapeChanged();
}

void GradientSliderTrackShape::setInactiveColour(const QColor &colour)
{
    if (colour == m_inactiveColour)
        return;
    m_inactiveColour = colour;
    update();
    emit shapeChanged();
}

void GradientSliderTrackShape::setThumbCentreX(qreal x)
{
    if (qFuzzyCompare(x, m_thumbCentreX))
        return;
    m_thumbCentreX = x;
    update();
    emit shapeChanged();
}

QRectF GradientSliderTrackShape::preferredRect(QSizeF box, qreal trackHeight, QPointF offset)
{
    // A height of 0 or less falls back to 3. A track 4 high in a box 20 high starts 8 below the
    // top.
    const qreal height = trackHeight > 0 ? trackHeight : 3;
    return {offset.x(), offset.y() + (box.height() - height) / 2, box.width(), height};
}

void GradientSliderTrackShape::paint(QPainter *painter)
{
    const QRectF rect = preferredRect(size(), m_trackHeight);
    QPainterPath pill;
    pill.addRoundedRect(rect, rect.height() / 2, rect.height() / 2);
    painter->setRenderHint(QPainter::Antialiasing);
    painter->fillPath(pill, m_inactiveColour.isValid() ? m_inactiveColour : QColor::fromRgba(0xFF202025));
    if (m_thumbCentreX <= rect.left())
        return;
    // Spans the whole track, not just the filled part: with the thumb at a quarter, the fill ends
    // halfway between cyan and magenta.
    QLinearGradient brand(rect.topLeft(), rect.topRight());
    brand.setColorAt(0, AppColours::cyan());
    brand.setColorAt(0.5, AppColours::magenta());
    brand.setColorAt(1, AppColours::yellow());
    painter->save();
    // The clip rounds the left end of the rectangular fill and cuts it off if the thumb lies past
    // the right end; restore() lifts it again.
    painter->setClipPath(pill);
    painter->fillRect(QRectF(rect.left(), rect.top(), m_thumbCentreX - rect.left(), rect.height()), brand);
    painter->restore();
}
