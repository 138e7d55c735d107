#include "shared/widgets/animation_controller.h"

#include <QSignalBlocker>
#include <cmath>

#include "shared/utils/curves.h"

AnimationController::AnimationController(QObject *parent) : QObject(parent)
{
    connect(&m_animation, &QVariantAnimation::valueChanged, this, [this](const QVariant &value) {
        m_value = value.toReal();
        emit valueChanged();
    });
    connect(&m_animation, &QVariantAnimation::finished, this, [this] {
        if (m_status == Status::Forward) {
            setStatus(Status::Completed);
            emit completed();
        } else if (m_status == Status::Reverse) {
            setStatus(Status::Dismissed);
            emit dismissed();
        }
    });
}

void AnimationController::setDuration(int ms)
{
    if (m_duration == ms)
        return;
    m_duration = ms;
    emit durationChanged();
}

qreal AnimationController::curved() const
{
    const QVariantList &curve = m_curvingForward ? m_curve : m_reverseCurve;
    return curve.isEmpty() ? m_value : Curves::at(curve, m_value);
}

void AnimationController::setCurve(const QVariantList &curve)
{
    m_curve = curve;
    emit curveChanged();
    emit valueChanged();
}

void AnimationController::setReverseCurve(const QVariantList &curve)
{
    m_reverseCurve = curve;
    emit curveChanged();
    emit valueChanged();
}

void AnimationController::forward(qreal from)
{
    if (from >= 0)
        setValue(from);
    runTo(1, Status::Forward);
}

void AnimationController::reverse()
{
    runTo(0, Status::Reverse);
}

void AnimationController::stop()
{
    m_animation.stop();
}

void AnimationController::setValue(qreal value)
{
    m_animation.stop();
    value = std::clamp(value, 0.0, 1.0);
    const bool changed = m_value != value;
    m_value = value;
    if (value == 0)
        setStatus(Status::Dismissed);
    else if (value == 1)
        setStatus(Status::Completed);
    if (changed)
        emit valueChanged();
}

void AnimationController::runTo(qreal target, Status running)
{
    m_animation.stop();
    // As a curved animation does: the direction of the curve is chosen when a run starts from
    // rest and kept while it turns round mid-way, so the curved value never jumps.
    if (m_status == Status::Dismissed || m_status == Status::Completed)
        m_curvingForward = running == Status::Forward;
    const int ms = int(std::lround(m_duration * std::abs(target - m_value)));
    if (ms <= 0) {
        setValue(target);
        running == Status::Forward ? emit completed() : emit dismissed();
        return;
    }
    setStatus(running);
    {
        // A stopped animation reports its value at its old time for every new key value: after
        // a finished run, turning back would jump to the target for an instant.
        const QSignalBlocker quiet(&m_animation);
        m_animation.setStartValue(m_value);
        m_animation.setEndValue(target);
        m_animation.setDuration(ms);
    }
    m_animation.start();
}

void AnimationController::setStatus(Status status)
{
    if (m_status == status)
        return;
    m_status = status;
    emit statusChanged();
}
