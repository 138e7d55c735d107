/*
 * Exposes the update status and a busy flag to QML as properties that share one change signal.
 */
#pragma once

#include <QObject>
#include <QtQml/qqmlregistration.h>

// UpdateService's state for the update button.
class UpdateButtonState : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(Status status READ status NOTIFY changed)
    Q_PROPERTY(bool busy READ busy NOTIFY changed)
public:
    // status() casts by number, so the order must match the service's own status values.
    enum Status { Idle, Available, Downloading, Installing, Failed };
    Q_ENUM(Status)

    explicit UpdateButtonState(QObject *parent = nullptr);

    Status status() const;
    bool busy() const;
    Q_INVOKABLE void install();

signals:
    void changed();
};
