#pragma once

#include <QObject>
#include <QPointer>
#include <QQuickItem>
#include <QtQml/qqmlregistration.h>

class ServerTitleState;

// The place the dashboard hands down to the right sidebar's server title: the title's state
// registers under it, so the dashboard reaches that state (its banner menu opens Server
// Settings through it).
class ServerTitleKey : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Held by the dashboard state")

public:
    using QObject::QObject;

    // Null while no title is built under this key.
    ServerTitleState *currentState() const { return m_state; }

private:
    friend class ServerTitleState;
    QPointer<ServerTitleState> m_state;
};

// The state of the right sidebar's server title. The Server Settings dialog it opens comes with
// server administration and attaches to `serverSettingsRequested`.
class ServerTitleState : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(ServerTitleKey *key READ key WRITE setKey NOTIFY keyChanged)

public:
    using QObject::QObject;
    ~ServerTitleState() override;

    ServerTitleKey *key() const { return m_key; }
    void setKey(ServerTitleKey *key);

    // Opens the Server Settings dialog over the window that shows `place`.
    Q_INVOKABLE void openServerSettings(QQuickItem *place);

signals:
    void keyChanged();
    void serverSettingsRequested(QQuickItem *place);

private:
    QPointer<ServerTitleKey> m_key;
};
