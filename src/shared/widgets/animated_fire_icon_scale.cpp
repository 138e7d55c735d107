/*
 * Turns a controller's linear value into a scale that rises to a peak and falls back. Nothing is
 * stored per frame: the controller's valueChanged is passed on, and value is computed afresh at
 * each read.
 */
#include "shared/widgets/animated_fire_icon_scale.h"

#include "shared/utils/curves.h"

AnimatedFireIconScale::AnimatedFireIconScale(QObject *parent) : QObject(parent) {}

qreal AnimatedFireIconScale::scaleAt(qreal t, qreal peak)
{
    static const QEasingCurve easeOut = Curves::toEasingCurve(Curves::easeOut());
    static const QEasingCurve easeIn = Curves::toEasingCurve(Curves::easeIn());
    t = std::clamp(t, 0.0, 1.0);
    // Both halves meet at the peak. With peak 1.2, t = 0.25 gives 1 + 0.2 * easeOut(0.5), t = 0.5
    // gives 1.2 and t = 0.75 gives 1.2 - 0.2 * easeIn(0.5).
    if (t <= 0.5)
        return 1 + (peak - 1) * easeOut.valueForProgress(t / 0.5);
    return peak + (1 - peak) * easeIn.valueForProgress((t - 0.5) / 0.5);
}

AnimatedFireIconScale *AnimatedFireIconScale::createScaleAnimation(AnimationController *controller, qreal peak)
{
    auto *scale = new AnimatedFireIconScale(controller);
    scale->setPeak(peak);
    scale->setController(controller);
    return scale;
}

void AnimatedFireIconScale::setController(AnimationController *controller)
{
    if (m_controller == controller)
        return;
    // Without this the previous controller would go on triggering valueChanged here.
    disconnect(m_listening);
    m_controller = controller;
    if (controller)
        m_listening = connect(controller, &AnimationController::valueChanged, this, &AnimatedFireIconScale::valueChanged);
    emit controllerChanged();
    emit valueChanged();
}

void AnimatedFireIconScale::setPeak(qreal peak)
{
    if (m_peak == peak)
        return;
    m_peak = peak;
    emit valueChanged();
}
