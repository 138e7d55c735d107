#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <functional>
#include <memory>

#include "shared/widgets/banner_notification_state.h"
#include "shared/widgets/notification_type.h"
#include "shared/widgets/text_controller.h"

class CentralMenuState;
class DashboardScreenState;
class SelectedServerState;
struct DashboardRequests;

// One open Server Settings dialog: the server it edits, what its tabs read of the dashboard
// and the selected server (live), its own banner notification, and its one close path. It is
// the record of the dialog's route and goes with it, so a dialog opened again starts with no
// notification and no close guard.
class ServerSettingsDialogState : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made by ServerTitleState::openServerSettings")

    Q_PROPERTY(QString serverId READ serverId CONSTANT)
    Q_PROPERTY(QString serverName READ serverName NOTIFY serverNameChanged)
    Q_PROPERTY(QString creatorId READ creatorId NOTIFY creatorIdChanged)
    Q_PROPERTY(QString bannerUrl READ bannerUrl NOTIFY bannerUrlChanged)
    Q_PROPERTY(QString accentColour READ accentColour NOTIFY accentColourChanged)
    // "" without a signed-in user.
    Q_PROPERTY(QString currentUserId READ currentUserId NOTIFY currentUserChanged)
    // The footer offers "Delete Server" to the creator, "Leave Server" to everybody else.
    Q_PROPERTY(bool isCreator READ isCreator NOTIFY isCreatorChanged)
    Q_PROPERTY(QString ownAvatarUrl READ ownAvatarUrl NOTIFY ownAvatarUrlChanged)
    Q_PROPERTY(QString assetsCookieHeader READ assetsCookieHeader NOTIFY assetsCookieHeaderChanged)
    // The dashboard's; the General tab edits the name in it.
    Q_PROPERTY(TextController *serverNameController READ serverNameController CONSTANT)
    Q_PROPERTY(BannerNotificationState *notifications READ notifications CONSTANT)

public:
    static constexpr int notificationClearDelayMs = 5000;

    ServerSettingsDialogState(DashboardScreenState *dashboard, SelectedServerState *server, QObject *parent = nullptr);

    QString serverId() const { return m_serverId; }
    QString serverName() const;
    QString creatorId() const;
    QString bannerUrl() const;
    QString accentColour() const;
    QString currentUserId() const;
    bool isCreator() const;
    QString ownAvatarUrl() const;
    QString assetsCookieHeader() const;
    TextController *serverNameController() const;
    BannerNotificationState *notifications() const { return m_notifications; }

    DashboardScreenState *dashboard() const { return m_dashboard; }
    SelectedServerState *server() const { return m_server; }
    // Null once the dashboard has gone.
    std::shared_ptr<const DashboardRequests> requests() const;

    // The route this dialog shows in; set once it is pushed.
    void setRoute(QObject *route) { m_route = route; }
    QObject *route() const { return m_route; }

    // Every tab's report: the banner shows it and clears 5 s after the last one.
    Q_INVOKABLE void showDialogNotification(const QString &message, NotificationType::Value type);
    // The dashboard's reload of the selected server's data, keeping what is shown.
    Q_INVOKABLE void refresh();
    // The one close path of every close (the close button, the barrier, Escape, a completed
    // leave or delete): the route asks mayClose() and closes when it grants. False when refused.
    Q_INVOKABLE bool requestClose();
    // Whether a close may go ahead now; asks the guard, which may act on a refusal.
    Q_INVOKABLE bool mayClose();
    // Installs the one guard of the dialog's closing, kept while `owner` lives (the General tab).
    void setCloseGuard(QObject *owner, std::function<bool()> guard);
    void clearCloseGuard(const QObject *owner);

    // The footer row: asks in `menu`'s own confirmation, then leaves or deletes the server.
    Q_INVOKABLE void tapFooterButton(CentralMenuState *menu);

signals:
    void serverNameChanged();
    void creatorIdChanged();
    void bannerUrlChanged();
    void accentColourChanged();
    void currentUserChanged();
    void isCreatorChanged();
    void ownAvatarUrlChanged();
    void assetsCookieHeaderChanged();

private:
    QPointer<DashboardScreenState> m_dashboard;
    QPointer<SelectedServerState> m_server;
    QString m_serverId;
    BannerNotificationState *m_notifications;
    QPointer<QObject> m_route;
    QPointer<QObject> m_guardOwner;
    std::function<bool()> m_guard;
};
