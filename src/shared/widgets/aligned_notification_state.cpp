/*
 * Drives a timed bubble with one single-shot timer and one animation. Showing sets the content,
 * asks the view for an entry if none is in, runs the animation forwards and may start the timer;
 * its timeout or a direct hide runs the animation back, and the end of that run removes the entry.
 */
#include "shared/widgets/aligned_notification_state.h"

#include "shared/utils/curves.h"

AlignedNotificationState::AlignedNotificationState(QObject *parent) : QObject(parent)
{
    m_hideTimer.setSingleShot(true);
    m_hideTimer.setInterval(2000);
    connect(&m_hideTimer, &ClockTimer::timeout, this, &AlignedNotificationState::hide);
    m_controller.setDuration(300);
    m_controller.setCurve(Curves::easeOutCubic());
    m_controller.setReverseCurve(Curves::easeInCubic());
    connect(&m_controller, &AnimationController::dismissed, this, &AlignedNotificationState::onDismissed);
}

void AlignedNotificationState::setAnimationDuration(int ms)
{
    if (m_controller.duration() == ms)
        return;
    m_controller.setDuration(ms);
    emit animationDurationChanged();
}

void AlignedNotificationState::setDisplayDuration(int ms)
{
    if (m_hideTimer.interval() == ms)
        return;
    m_hideTimer.setInterval(ms);
    emit displayDurationChanged();
}

void AlignedNotificationState::show(const QString &text)
{
    m_hideTimer.stop();
    m_text = text;
    // The text and the custom view exclude each other: a null builder tells the view to show the
    // text.
    m_builder = nullptr;
    emit contentChanged();
    ensureEntry();
    m_controller.forward(0);
    m_hideTimer.start();
}

void AlignedNotificationState::showCustom(QQmlComponent *builder, bool autoDismiss)
{
    m_hideTimer.stop();
    m_builder = builder;
    emit contentChanged();
    ensureEntry();
    // A bubble that is already fully open swaps its content in place; at any other status the
    // animation restarts from 0.
    if (m_controller.status() != AnimationController::Status::Completed)
        m_controller.forward(0);
    if (autoDismiss)
        m_hideTimer.start();
}

void AlignedNotificationState::hide()
{
    m_hideTimer.stop();
    if (m_entryInserted)
        m_controller.reverse();
}

void AlignedNotificationState::ensureEntry()
{
    if (!m_entryInserted)
        emit insertEntry();
}

void AlignedNotificationState::entryCreated(bool created)
{
    if (m_entryInserted == created)
        return;
    m_entryInserted = created;
    emit entryInsertedChanged();
}

void AlignedNotificationState::onDismissed()
{
    // The flag is cleared before removeEntry goes out, so a show called from a handler asks for a
    // new entry.
    if (m_entryInserted && m_controller.value() == 0) {
        m_entryInserted = false;
        emit entryInsertedChanged();
        emit removeEntry();
    }
}
