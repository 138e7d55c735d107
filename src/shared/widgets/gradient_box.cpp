/*
 * Paints a rounded rectangle with a gradient built afresh from the properties at each paint. The
 * setters share one helper that ignores equal values and otherwise signals the change and
 * schedules a repaint.
 */
#include "shared/widgets/gradient_box.h"

#include <QLinearGradient>
#include <QPainter>

GradientBox::GradientBox(QQuickItem *parent) : QQuickPaintedItem(parent)
{
    setAntialiasing(true);
}

template<typename T>
void GradientBox::assign(T &member, const T &value)
{
    if (member == value)
        return;
    member = value;
    emit changed();
    update();
}

void GradientBox::setColours(const QVariantList &colours) { assign(m_colours, colours); }
void GradientBox::setStops(const QVariantList &stops) { assign(m_stops, stops); }
void GradientBox::setStart(QPointF start) { assign(m_start, start); }
void GradientBox::setEnd(QPointF end) { assign(m_end, end); }
void GradientBox::setRadius(qreal radius) { assign(m_radius, radius); }
void GradientBox::setGradientRotation(qreal radians) { assign(m_rotation, radians); }
void GradientBox::setGradientShift(qreal shift) { assign(m_shift, shift); }

QTransform GradientBox::slidingTransform(const QRectF &box, qreal radians, qreal shift)
{
    QTransform transform;
    // QTransform applies the last call first: the centre goes to the origin, the turn happens, the
    // centre goes back, and then comes the shift. The shift therefore runs along the box's own
    // width whatever the angle; width 200 and shift 0.5 move the gradient 100 to the right.
    transform.translate(box.width() * shift, 0);
    transform.translate(box.center().x(), box.center().y());
    transform.rotateRadians(radians);
    transform.translate(-box.center().x(), -box.center().y());
    return transform;
}

void GradientBox::paint(QPainter *painter)
{
    const QRectF box(0, 0, width(), height());
    if (box.isEmpty() || m_colours.isEmpty())
        return;
    QLinearGradient gradient(box.width() * m_start.x(), box.height() * m_start.y(),
                             box.width() * m_end.x(), box.height() * m_end.y());
    const qsizetype count = m_colours.size();
    for (qsizetype i = 0; i < count; ++i) {
        // Colours without a stop of their own fall back to even spacing by index: with four
        // colours and two stops, the third sits at 2/3 and the fourth at 1. A single colour sits
        // at 0, which avoids dividing by zero.
        const qreal at = i < m_stops.size() ? m_stops[i].toReal() : (count == 1 ? 0 : qreal(i) / qreal(count - 1));
        gradient.setColorAt(std::clamp(at, 0.0, 1.0), m_colours[i].value<QColor>());
    }
    QBrush brush(gradient);
    if (m_rotation != 0 || m_shift != 0)
        brush.setTransform(slidingTransform(box, m_rotation, m_shift));
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setPen(Qt::NoPen);
    painter->setBrush(brush);
    painter->drawRoundedRect(box, m_radius, m_radius);
}
