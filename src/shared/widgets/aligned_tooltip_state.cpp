/*
 * Decides when a tooltip enters and leaves the overlay and where it stands. Entering the target
 * starts the wait timer, whose timeout inserts the entry and fades it in; leaving stops the timer
 * and fades out, and the entry is removed only when that fade reaches 0. The hovering, enabled and
 * in-overlay flags are kept apart so that each can change during a wait or a fade.
 */
#include "shared/widgets/aligned_tooltip_state.h"

#include <cmath>

#include "shared/utils/curves.h"

AlignedTooltipState::AlignedTooltipState(QObject *parent) : QObject(parent)
{
    m_waitTimer.setSingleShot(true);
    m_waitTimer.setInterval(0);
    connect(&m_waitTimer, &ClockTimer::timeout, this, &AlignedTooltipState::showTooltip);
    m_controller.setDuration(300);
    m_controller.setCurve(Curves::easeOutCubic());
    m_controller.setReverseCurve(Curves::easeInCubic());
    connect(&m_controller, &AnimationController::dismissed, this, &AlignedTooltipState::onDismissed);
}

void AlignedTooltipState::setEnabled(bool enabled)
{
    if (m_enabled == enabled)
        return;
    m_enabled = enabled;
    emit enabledChanged();
    if (!enabled) {
        m_waitTimer.stop();
        hideTooltip();
    } else if (m_hovering) {
        // The pointer is already over the target, so its entry is replayed to start a new wait.
        // Clearing the flag first makes onEnter emit hoveringChanged again.
        m_hovering = false;
        onEnter();
    }
}

void AlignedTooltipState::setWaitDuration(int ms)
{
    if (m_waitTimer.interval() == ms)
        return;
    m_waitTimer.setInterval(ms);
    emit waitDurationChanged();
}

void AlignedTooltipState::setDuration(int ms)
{
    if (m_controller.duration() == ms)
        return;
    m_controller.setDuration(ms);
    emit durationChanged();
}

void AlignedTooltipState::setTargetAnchor(QPointF anchor)
{
    m_targetAnchor = anchor;
    emit anchorsChanged();
}

void AlignedTooltipState::setFollowerAnchor(QPointF anchor)
{
    m_followerAnchor = anchor;
    emit anchorsChanged();
}

void AlignedTooltipState::setOffset(QPointF offset)
{
    m_offset = offset;
    emit anchorsChanged();
}

void AlignedTooltipState::setOverlayAvailable(bool available)
{
    if (m_overlayAvailable == available)
        return;
    m_overlayAvailable = available;
    emit overlayAvailableChanged();
}

QPointF AlignedTooltipState::effectiveTargetAnchor() const
{
    // Flipped, the tooltip's top-left corner meets the target's top-right corner, whatever anchors
    // the host set.
    return m_flipped ? QPointF(1, 0) : m_targetAnchor;
}

QPointF AlignedTooltipState::effectiveFollowerAnchor() const
{
    return m_flipped ? QPointF(0, 0) : m_followerAnchor;
}

QPointF AlignedTooltipState::effectiveOffset() const
{
    // The vertical gap becomes the horizontal one, always pointing away from the target: an offset
    // of (0, -8) turns into (8, 0).
    return m_flipped ? QPointF(std::abs(m_offset.y()), 0) : m_offset;
}

void AlignedTooltipState::onEnter()
{
    // Recorded even while disabled, so that setEnabled(true) knows to show the tooltip under a
    // resting pointer.
    setHovering(true);
    if (!m_enabled)
        return;
    m_waitTimer.stop();
    // On re-entry during the fade-out the entry is still there, so the wait is skipped and the
    // fade turns round from its current value.
    if (!m_inOverlay)
        m_waitTimer.start();
    else
        m_controller.forward();
}

void AlignedTooltipState::onExit()
{
    setHovering(false);
    m_waitTimer.stop();
    hideTooltip();
}

void AlignedTooltipState::overflowed()
{
    if (m_flipped || !m_inOverlay)
        return;
    m_flipped = true;
    emit anchorsChanged();
}

void AlignedTooltipState::showTooltip()
{
    if (!m_enabled || m_inOverlay || !m_hovering || !m_overlayAvailable)
        return;
    // The flip is undone here and not on hiding, so a flipped tooltip keeps its place while it
    // fades out.
    if (m_flipped) {
        m_flipped = false;
        emit anchorsChanged();
    }
    // Set before insertEntry, because overflowed ignores reports made while the tooltip is not in
    // the overlay.
    setInOverlay(true);
    emit insertEntry();
    m_controller.forward();
}

void AlignedTooltipState::hideTooltip()
{
    if (m_inOverlay)
        m_controller.reverse();
}

void AlignedTooltipState::onDismissed()
{
    if (m_inOverlay && m_controller.value() == 0) {
        setInOverlay(false);
        emit removeEntry();
    }
}

void AlignedTooltipState::setHovering(bool hovering)
{
    if (m_hovering == hovering)
        return;
    m_hovering = hovering;
    emit hoveringChanged();
}

void AlignedTooltipState::setInOverlay(bool inOverlay)
{
    if (m_inOverlay == inOverlay)
        return;
    m_inOverlay = inOverlay;
    emit inOverlayChanged();
}
