/*
 * Draws a spinning arc whose length and position follow from t alone, so an animation only has to
 * drive t. arcAt turns t and the size into radius, start angle and sweep; paint then draws the
 * optional track and the arc as short straight lines, each in its own blend of the three colours.
 */
#include "shared/widgets/loading_spinner.h"

#include <QEasingCurve>
#include <QPainter>
#include <QPainterPath>
#include <QtMath>
#include <algorithm>
#include <cmath>

namespace {
constexpr int kSegmentsPerTurn = 96;
const QColor kBrand[] = {QColor::fromRgba(0xFF00AFEF), QColor::fromRgba(0xFFEC268F), QColor::fromRgba(0xFFFFE800)};

qreal easeInOut(qreal x)
{
    static const QEasingCurve curve = [] {
        QEasingCurve easing(QEasingCurve::BezierSpline);
        easing.addCubicBezierSegment(QPointF(0.42, 0), QPointF(0.58, 1), QPointF(1, 1));
        return easing;
    }();
    return curve.valueForProgress(x);
}

QColor brandAt(qreal fraction)
{
    fraction = std::clamp(fraction, 0.0, 1.0) * 2;
    // The cap keeps index + 1 inside the table: fraction 1 gives index 1 and local 1, the last
    // colour. Fraction 0.75 becomes 1.5, halfway between the second and third colours.
    const int index = std::min(int(fraction), 1);
    const qreal local = fraction - index;
    const QColor &from = kBrand[index];
    const QColor &to = kBrand[index + 1];
    return QColor::fromRgbF(from.redF() + (to.redF() - from.redF()) * local,
                            from.greenF() + (to.greenF() - from.greenF()) * local,
                            from.blueF() + (to.blueF() - from.blueF()) * local);
}

QPointF onCircle(QPointF centre, qreal radius, qreal angle)
{
    return centre + QPointF(std::cos(angle), std::sin(angle)) * radius;
}
} // namespace

LoadingSpinnerPainter::LoadingSpinnerPainter(QQuickItem *parent) : QQuickPaintedItem(parent)
{
    setAntialiasing(true);
}

void LoadingSpinnerPainter::setT(qreal t)
{
    if (m_t == t)
        return;
    m_t = t;
    emit tChanged();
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

LoadingSpinnerPainter::Arc LoadingSpinnerPainter::arcAt(qreal t, qreal width, qreal height)
{
    // The pen is 2 wide, so the circle stays 1 inside the edge: a 40 by 40 item gives radius 19.
    const qreal radius = (std::min(width, height) - 2) / 2;
    if (radius <= 0)
        return {0, 0, 0};
    // t from 0 to 1 runs through six phases; t = 1 is held in the last one with f = 1. In the
    // first half of a phase the head runs ahead by a third of a turn, in the second the tail
    // catches up, so the sweep goes from 0.2 to about 0.53 turns and back.
    const int phase = std::min(int(std::floor(6 * t)), 5);
    const qreal f = 6 * t - phase;
    qreal tail = phase / 3.0;
    qreal head = phase / 3.0 + 0.2;
    if (f < 0.5) {
        head += easeInOut(2 * f) / 3;
    } else {
        head += 1.0 / 3;
        tail += easeInOut(2 * (f - 0.5)) / 3;
    }
    const qreal sweep = (head - tail) * 2 * M_PI;
    // The quarter turn puts the start at the top for t = 0. At t = 1 the start has made 3 + 2 = 5
    // whole turns and the sweep is 0.2 again, so jumping back to 0 shows no step.
    const qreal base = (3 * t + tail) * 2 * M_PI - M_PI / 2;
    return {radius, base, sweep};
}

void LoadingSpinnerPainter::paint(QPainter *painter)
{
    const Arc arc = arcAt(m_t, width(), height());
    if (arc.radius <= 0)
        return;
    const QPointF centre(width() / 2, height() / 2);
    painter->setRenderHint(QPainter::Antialiasing);

    if (m_trackColour.alpha() > 0) {
        painter->setPen(QPen(m_trackColour, 2));
        painter->setBrush(Qt::NoBrush);
        painter->drawEllipse(centre, arc.radius, arc.radius);
    }

    // Round caps of 1 px: the stroke starts one cap angle in, so the arc with its caps spans
    // exactly start .. start + sweep.
    const qreal cap = std::asin(std::min(1.0 / arc.radius, 1.0));
    // On a tiny circle the caps can take more than the whole sweep; the lower limit keeps the
    // length positive.
    const qreal drawn = std::max(arc.sweep - 2 * cap, 0.001);
    const qreal from = arc.startAngle + cap;
    const int segments = std::max(1, int(std::ceil(drawn / (2 * M_PI) * kSegmentsPerTurn)));
    const qreal colourSpan = arc.sweep + 0.05;
    for (int i = 0; i < segments; ++i) {
        const qreal a0 = from + drawn * i / segments;
        const qreal a1 = from + drawn * (i + 1) / segments;
        // The colour scale begins 0.05 radians before the arc and ends at its head.
        const qreal middle = (a0 + a1) / 2 - (arc.startAngle - 0.05);
        QPen pen(brandAt(middle / colourSpan), 2, Qt::SolidLine, i == 0 || i == segments - 1 ? Qt::RoundCap : Qt::FlatCap);
        painter->setPen(pen);
        painter->drawLine(onCircle(centre, arc.radius, a0), onCircle(centre, arc.radius, a1));
    }
}
