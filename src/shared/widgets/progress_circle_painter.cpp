/*
 * Draws a progress ring whose shown value trails the requested one through an animation.
 * setProgress() stores the request and a clamped target, the animation moves m_displayed towards
 * that target, and each step repaints. Until componentComplete() runs, values are shown directly,
 * so initial bindings do not animate.
 */
#include "shared/widgets/progress_circle_painter.h"

#include <QPainter>
#include <QtMath>

#include <cmath>

#include "shared/utils/curves.h"
#include "shared/widgets/sweep_gradient.h"

namespace {
constexpr qreal kStroke = 2;
constexpr int kTrackAlpha = 75;

// NaN needs its own test because std::clamp would pass it through.
qreal clamped(qreal value) { return std::isnan(value) ? 0.0 : std::clamp(value, 0.0, 1.0); }
} // namespace

ProgressCirclePainter::ProgressCirclePainter(QQuickItem *parent) : QQuickPaintedItem(parent)
{
    setAntialiasing(true);
    m_animation.setDuration(kAnimationMs);
    m_animation.setEasingCurve(Curves::toEasingCurve(Curves::easeOutCubic()));
    connect(&m_animation, &QVariantAnimation::valueChanged, this, [this](const QVariant &value) {
        m_displayed = value.toReal();
        emit displayedValueChanged();
        update();
    });
}

void ProgressCirclePainter::componentComplete()
{
    QQuickPaintedItem::componentComplete();
    m_started = true;
}

void ProgressCirclePainter::setProgress(qreal progress)
{
    if (m_progress == progress && m_started)
        return;
    m_progress = progress;
    const qreal target = clamped(progress);
    if (!m_started) {
        m_target = m_displayed = target;
        emit progressChanged();
        emit displayedValueChanged();
        return;
    }
    emit progressChanged();
    // The comparison is with the last target, not the last progress, so small steps add up: from
    // target 0.5, 0.5005 is skipped but 0.5011 animates.
    if (std::abs(target - m_target) <= 0.001)
        return;
    m_target = target;
    m_animation.stop();
    // Starting from the value on screen lets a new target interrupt a running animation without a
    // jump.
    m_animation.setStartValue(m_displayed);
    m_animation.setEndValue(target);
    m_animation.start();
}

void ProgressCirclePainter::setColours(const QVariantList &colours)
{
    if (m_colours == colours)
        return;
    m_colours = colours;
    emit coloursChanged();
    update();
}

void ProgressCirclePainter::setTrackColour(const QColor &colour)
{
    if (m_trackColour == colour)
        return;
    m_trackColour = colour;
    emit trackColourChanged();
    update();
}

void ProgressCirclePainter::paint(QPainter *painter)
{
    const qreal r = (width() - kStroke) / 2;
    if (r <= 0)
        return;
    const QPointF centre(width() / 2, height() / 2);
    const QRectF circle(centre.x() - r, centre.y() - r, 2 * r, 2 * r);
    painter->setRenderHint(QPainter::Antialiasing);
    QColor track = m_trackColour;
    // This replaces the alpha of the given colour, so only its red, green and blue count.
    track.setAlpha(kTrackAlpha);
    painter->setPen(QPen(track, kStroke));
    painter->drawEllipse(circle);

    const qreal p = clamped(m_displayed);
    if (p <= 0 || m_colours.isEmpty())
        return;
    QList<QColor> colours;
    for (const QVariant &colour : m_colours)
        colours.append(colour.value<QColor>());
    // Repeating the first colour at the end closes the gradient, so no hard edge shows at 12
    // o'clock.
    colours.append(colours.first());
    painter->setPen(QPen(QBrush(clockwiseSweep(centre, -M_PI / 2, 2 * M_PI, colours)), kStroke, Qt::SolidLine, Qt::RoundCap));
    // A full ring has no ends to cap. Otherwise the arc starts at 12 o'clock (90°) and a negative
    // span runs clockwise: 0.25 gives -1440 sixteenths, a quarter turn.
    if (p >= 1)
        painter->drawEllipse(circle);
    else
        painter->drawArc(circle, 90 * 16, -int(std::lround(p * 360 * 16)));
}
