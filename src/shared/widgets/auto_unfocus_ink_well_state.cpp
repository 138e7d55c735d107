/*
 * Turns focus changes, a single-shot timer and taps into veil changes and requests to release the
 * focus. Gaining focus shows the veil and starts the timer, whose timeout hides the veil and leads
 * to a delayed request; a tap asks at once.
 */
#include "shared/widgets/auto_unfocus_ink_well_state.h"

#include <QPointer>

AutoUnfocusInkWellState::AutoUnfocusInkWellState(QObject *parent) : QObject(parent)
{
    m_veilTimer.setSingleShot(true);
    m_veilTimer.setInterval(3000);
    connect(&m_veilTimer, &ClockTimer::timeout, this, &AutoUnfocusInkWellState::onVeilTimeout);
}

void AutoUnfocusInkWellState::setFocusHighlightDuration(int ms)
{
    if (m_veilTimer.interval() == ms)
        return;
    m_veilTimer.setInterval(ms);
    emit focusHighlightDurationChanged();
}

void AutoUnfocusInkWellState::setHasFocus(bool focus)
{
    if (m_hasFocus == focus)
        return;
    m_hasFocus = focus;
    emit hasFocusChanged();
    // Stopped on both paths, so a countdown from an earlier focus cannot cut short a newer veil.
    m_veilTimer.stop();
    if (focus) {
        setShowVeil(true);
        m_veilTimer.start();
    } else {
        setShowVeil(false);
    }
}

void AutoUnfocusInkWellState::onVeilTimeout()
{
    if (!m_hasFocus)
        return;
    setShowVeil(false);
    // Not kept: later focus changes do not cancel it, its own checks decide.
    ClockTimer::singleShot(std::chrono::milliseconds(kReleaseDelayMs), this, [self = QPointer(this)] {
        // Focus lost and regained during the delay raises the veil again, and while it is up this
        // older shot does nothing.
        if (self && !self->m_showVeil && self->m_hasFocus)
            emit self->releaseFocus();
    });
}

void AutoUnfocusInkWellState::tap()
{
    m_veilTimer.stop();
    setShowVeil(false);
    if (m_hasFocus)
        emit releaseFocus();
}

void AutoUnfocusInkWellState::setShowVeil(bool show)
{
    if (m_showVeil == show)
        return;
    m_showVeil = show;
    emit showVeilChanged();
}
