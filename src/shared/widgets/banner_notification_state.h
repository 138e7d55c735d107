#pragma once

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include "shared/utils/clock_timer.h"
#include "shared/widgets/notification_type.h"

// What a host of banner notifications keeps: the message shown in its banner slot (empty for
// none) with its type, cleared `clearDelay` after the last message; every new message restarts
// the delay. `identity` names what the slot shows, so the same message and type again keeps the
// card in place.
class BannerNotificationState : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString message READ message NOTIFY messageChanged)
    Q_PROPERTY(NotificationType::Value type READ type NOTIFY messageChanged)
    Q_PROPERTY(QString identity READ identity NOTIFY messageChanged)
    Q_PROPERTY(int clearDelay READ clearDelay WRITE setClearDelay NOTIFY clearDelayChanged)

public:
    explicit BannerNotificationState(QObject *parent = nullptr);

    QString message() const { return m_message; }
    NotificationType::Value type() const { return m_type; }
    QString identity() const;
    int clearDelay() const { return m_timer.interval(); }
    void setClearDelay(int ms);

    Q_INVOKABLE void show(const QString &message, NotificationType::Value type);
    Q_INVOKABLE void clear();

signals:
    void messageChanged();
    void clearDelayChanged();

private:
    QString m_message;
    NotificationType::Value m_type = NotificationType::Success;
    ClockTimer m_timer;
};
