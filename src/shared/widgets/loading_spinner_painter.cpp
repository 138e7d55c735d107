/*
 * Derives the spinner's arc from a cycle position and paints it over the track. A changed value or
 * track colour schedules a repaint, and paint() then asks arcAt() for that moment's angles.
 * arcAt() depends on its arguments alone, so a value and size give the same arc whatever was drawn
 * before.
 */
#include "shared/widgets/loading_spinner_painter.h"

#include <QPainter>
#include <QtMath>

#include <cmath>

#include "shared/utils/curves.h"
#include "shared/widgets/sweep_gradient.h"
#include "shared/widgets/widget_palette.h"

namespace {
constexpr qreal kStroke = 2;
}

LoadingSpinnerPainter::Arc LoadingSpinnerPainter::arcAt(qreal t, QSizeF size)
{
    Arc arc;
    arc.centre = QPointF(size.width() / 2, size.height() / 2);
    arc.radius = (std::min(size.width(), size.height()) - kStroke) / 2;
    if (arc.radius <= 0)
        return arc;

    static const QEasingCurve easeInOut = Curves::toEasingCurve(Curves::easeInOut());
    const qreal phases = 6 * t;
    // The clamp keeps t = 1 in the last phase with f = 1, giving tail 2 and head 2.2 turns. That
    // is the picture of t = 0, so the loop restarts without a jump.
    const int k = std::clamp(int(std::floor(phases)), 0, 5);
    const qreal f = phases - k;
    qreal tail = k / 3.0;
    qreal head = k / 3.0 + 0.2;
    // First the head gains a third of a turn, then the tail catches up: the arc grows from 0.2
    // turn (72°) to 0.533 (192°) and back.
    if (f < 0.5) {
        head += easeInOut.valueForProgress(2 * f) / 3;
    } else {
        head += 1.0 / 3;
        tail += easeInOut.valueForProgress(2 * (f - 0.5)) / 3;
    }
    const qreal sweep = (head - tail) * 2 * M_PI;
    // A round cap reaches half of kStroke past each end, about 0.1 rad at radius 10. The min keeps
    // asin defined for a radius below 1.
    const qreal cap = std::asin(std::min(1 / arc.radius, 1.0));
    const qreal theta = (3 * t + tail) * 2 * M_PI - M_PI / 2;
    arc.tail = theta;
    arc.sweep = sweep;
    arc.strokeStart = theta + cap;
    arc.strokeSweep = std::max(sweep - 2 * cap, 0.001);
    // Beginning just before the tail keeps the gradient's seam clear of the arc's first pixels.
    arc.gradientStart = theta - 0.05;
    arc.gradientSpan = sweep + 0.05;
    return arc;
}

LoadingSpinnerPainter::LoadingSpinnerPainter(QQuickItem *parent) : QQuickPaintedItem(parent)
{
    setAntialiasing(true);
}

void LoadingSpinnerPainter::setValue(qreal value)
{
    if (m_value == value)
        return;
    m_value = value;
    emit valueChanged();
    update();
}

void LoadingSpinnerPainter::setTrackColour(const QColor &colour)
{
    if (m_trackColour == colour)
        return;
    m_trackColour = colour;
    emit trackColourChanged();
    update();
}

void LoadingSpinnerPainter::paint(QPainter *painter)
{
    const Arc arc = arcAt(m_value, QSizeF(width(), height()));
    if (arc.radius <= 0)
        return;
    painter->setRenderHint(QPainter::Antialiasing);
    const QRectF circle(arc.centre.x() - arc.radius, arc.centre.y() - arc.radius, 2 * arc.radius, 2 * arc.radius);
    if (m_trackColour.alpha() > 0) {
        painter->setPen(QPen(m_trackColour, kStroke));
        painter->drawEllipse(circle);
    }
    const QConicalGradient gradient = clockwiseSweep(arc.centre, arc.gradientStart, arc.gradientSpan, WidgetPalette::brandColours());
    painter->setPen(QPen(QBrush(gradient), kStroke, Qt::SolidLine, Qt::RoundCap));
    // drawArc takes sixteenths of a degree, counter-clockwise.
    painter->drawArc(circle, int(std::lround(-qRadiansToDegrees(arc.strokeStart) * 16)),
                     int(std::lround(-qRadiansToDegrees(arc.strokeSweep) * 16)));
}
