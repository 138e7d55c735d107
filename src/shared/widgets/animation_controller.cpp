/*
 * Moves a value between 0 and 1 by elapsed time. forward and reverse both go through runTo, which
 * records the start value, target, start time and length of the run; each frame then calls step,
 * which places the value and, at the end, stops the ticker and reports the final status. setValue
 * and stop cut a run short without completed or dismissed.
 */
#include "shared/widgets/animation_controller.h"

#include <algorithm>
#include <chrono>
#include <cmath>

#include "shared/utils/clock_timer.h"
#include "shared/utils/curves.h"

AnimationController::AnimationController(QObject *parent) : QObject(parent) {}

qint64 AnimationController::nowMs()
{
    if (const TimerSource *source = TimerSource::installed())
        return source->now().count();
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

void AnimationController::step()
{
    // Capped at 1 so a late frame lands on the target. A run from 0.4 to 1 lasting 180 ms stands
    // at 0.4 + 0.6 * 0.5 = 0.7 after 90 ms.
    const qreal progress = std::min<qreal>(1, qreal(nowMs() - m_runStartMs) / qreal(m_runMs));
    const qreal value = m_runFrom + (m_runTarget - m_runFrom) * progress;
    if (value != m_value) {
        m_value = value;
        emit valueChanged();
    }
    if (progress < 1)
        return;
    // Stopped before the signals go out, so a run started by one of their handlers is not halted
    // here.
    m_frames.stop();
    if (m_status == Status::Forward) {
        setStatus(Status::Completed);
        emit completed();
    } else if (m_status == Status::Reverse) {
        setStatus(Status::Dismissed);
        emit dismissed();
    }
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
    // curved has valueChanged as its notifier, so a new curve must emit it although the value
    // stays the same.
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
    // forward(0) also sets the status to Dismissed, so runTo treats it as a start from rest and
    // picks the forward curve.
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
    m_frames.stop();
}

void AnimationController::setValue(qreal value)
{
    m_frames.stop();
    value = std::clamp(value, 0.0, 1.0);
    const bool changed = m_value != value;
    m_value = value;
    // A value strictly between 0 and 1 leaves the status as it was.
    if (value == 0)
        setStatus(Status::Dismissed);
    else if (value == 1)
        setStatus(Status::Completed);
    if (changed)
        emit valueChanged();
}

void AnimationController::runTo(qreal target, Status running)
{
    m_frames.stop();
    // As a curved animation does: the direction of the curve is chosen when a run starts from
    // rest and kept while it turns round mid-way, so the curved value never jumps.
    if (m_status == Status::Dismissed || m_status == Status::Completed)
        m_curvingForward = running == Status::Forward;
    // The length shrinks with the distance left, which keeps the speed even: at 300 ms, reversing
    // from 0.4 takes 120 ms.
    const int ms = int(std::lround(m_duration * std::abs(target - m_value)));
    // Already at the target, or with a duration of 0, the run ends inside this call, and completed
    // or dismissed is emitted before it returns.
    if (ms <= 0) {
        setValue(target);
        running == Status::Forward ? emit completed() : emit dismissed();
        return;
    }
    setStatus(running);
    m_runFrom = m_value;
    m_runTarget = target;
    m_runStartMs = nowMs();
    m_runMs = ms;
    m_frames.start();
}

void AnimationController::setStatus(Status status)
{
    if (m_status == status)
        return;
    m_status = status;
    emit statusChanged();
}
