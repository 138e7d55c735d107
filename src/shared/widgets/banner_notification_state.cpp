/*
 * Holds one message at a time and lets a single-shot timer clear it through the same clear() that
 * callers use.
 */
#include "shared/widgets/banner_notification_state.h"

BannerNotificationState::BannerNotificationState(QObject *parent) : QObject(parent)
{
    m_timer.setSingleShot(true);
    m_timer.setInterval(5000);
    connect(&m_timer, &ClockTimer::timeout, this, &BannerNotificationState::clear);
}

QString BannerNotificationState::identity() const
{
    // The type's number comes first, so equal texts of different types have different identities.
    return m_message.isEmpty() ? QString() : QString::number(int(m_type)) + QLatin1Char(':') + m_message;
}

void BannerNotificationState::setClearDelay(int ms)
{
    if (m_timer.interval() == ms)
        return;
    m_timer.setInterval(ms);
    emit clearDelayChanged();
}

void BannerNotificationState::show(const QString &message, NotificationType::Value type)
{
    // Restarted before the comparison, so repeating the current message extends its time without a
    // change signal.
    m_timer.start();
    if (m_message == message && m_type == type)
        return;
    m_message = message;
    m_type = type;
    emit messageChanged();
}

void BannerNotificationState::clear()
{
    m_timer.stop();
    if (m_message.isEmpty())
        return;
    m_message.clear();
    emit messageChanged();
}
