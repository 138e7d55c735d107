#pragma once

#include <QObject>
#include <QPointer>
#include <QQuickItem>
#include <QtQml/qqmlregistration.h>

class DashboardScreenState;
class ServerSettingsDialogState;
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

// The state of the right sidebar's server title: the hover flag that lets an animated banner
// play, and the Server Settings dialog it opens for the dashboard's selected server.
class ServerTitleState : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(ServerTitleKey *key READ key WRITE setKey NOTIFY keyChanged)
    // Whose selected server the dialog edits and whose actions it calls.
    Q_PROPERTY(DashboardScreenState *dashboard READ dashboard WRITE setDashboard NOTIFY dashboardChanged)
    Q_PROPERTY(bool hovered READ hovered WRITE setHovered NOTIFY hoveredChanged)

public:
    using QObject::QObject;
    ~ServerTitleState() override;

    ServerTitleKey *key() const { return m_key; }
    void setKey(ServerTitleKey *key);
    DashboardScreenState *dashboard() const { return m_dashboard; }
    void setDashboard(DashboardScreenState *dashboard);
    bool hovered() const { return m_hovered; }
    void setHovered(bool hovered);

    // A banner shows when its URL is not blank and is a local file, or when the assets cookie
    // that a network banner needs is there.
    static bool bannerShown(const QString &bannerUrl, const QString &cookieHeader);
    Q_INVOKABLE bool showsBanner(const QString &bannerUrl, const QString &cookieHeader) const
    {
        return bannerShown(bannerUrl, cookieHeader);
    }

    // Empties the dashboard's server-name field and opens the Server Settings dialog over the
    // window that shows `place`. Null when no dialog opened.
    Q_INVOKABLE ServerSettingsDialogState *openServerSettings(QQuickItem *place);

signals:
    void keyChanged();
    void dashboardChanged();
    void hoveredChanged();
    // Each call of openServerSettings, whether or not a dialog could open.
    void serverSettingsRequested(QQuickItem *place);

private:
    QPointer<ServerTitleKey> m_key;
    QPointer<DashboardScreenState> m_dashboard;
    bool m_hovered = false;
};
