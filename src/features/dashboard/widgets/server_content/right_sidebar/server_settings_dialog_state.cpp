/*
 * Feeds the settings dialog from the dashboard and the selected server, and carries a leave or
 * delete from the footer to the closing of the dialog. Both sources are held by guarded pointers,
 * so a getter falls back to a default once its source has gone, and their change signals are
 * passed on as the dialog's own. tapFooterButton() fixes the action and hands it to the menu's
 * confirmation; endMembershipFrom() then runs it and asks for the close. A close request goes to
 * the route, and mayClose() lets an installed guard refuse it.
 */
#include "server_settings_dialog_state.h"

#include "core/frame/app_frame.h"
#include "features/dashboard/screens/dashboard_screen_state.h"
#include "features/dashboard/screens/selected_server_state.h"
#include "features/dashboard/widgets/central_menu/central_menu_state.h"

namespace {

// Leaves or deletes, then closes the dialog it was asked from, only after a success. A failure
// shows in the dialog's banner; a failed leave raises on to the confirmation.
QCoro::Task<void> endMembershipFrom(QPointer<ServerSettingsDialogState> dialog, QPointer<DashboardScreenState> dashboard,
                                    QString serverId, bool deleting)
{
    // The coroutine keeps its own guarded copies of both pointers. The dashboard may be gone
    // before the work starts, and the dialog may be gone by the time the awaited call returns, so
    // each is tested just before its use.
    if (!dashboard)
        co_return;
    // A report may arrive after the dialog has been destroyed; the guarded capture then drops the
    // message.
    DashboardScreenState::Notify report = [dialog](const QString &message, NotificationType::Value type) {
        if (dialog)
            dialog->showDialogNotification(message, type);
    };
    const bool done = deleting ? co_await dashboard->deleteServer(serverId, report)
                               : co_await dashboard->leaveServer(serverId, report);
    // This takes the ordinary close path, so an installed guard is asked here too.
    if (done && dialog)
        dialog->requestClose();
}

} // namespace

// The server id is copied here and stays valid for the dialog's whole life, even after the server
// object has gone. The other server values are read live.
ServerSettingsDialogState::ServerSettingsDialogState(DashboardScreenState *dashboard, SelectedServerState *server,
                                                     QObject *parent)
    : QObject(parent), m_dashboard(dashboard), m_server(server), m_serverId(server ? server->serverId() : QString()),
      m_notifications(new BannerNotificationState(this))
{
    m_notifications->setClearDelay(notificationClearDelayMs);
    if (server) {
        connect(server, &SelectedServerState::serverNameChanged, this, &ServerSettingsDialogState::serverNameChanged);
        connect(server, &SelectedServerState::creatorIdChanged, this, &ServerSettingsDialogState::creatorIdChanged);
        // isCreator() compares the creator's id with the user's, so a change of either must
        // announce it; the dashboard's userChanged is tied to the same signal below.
        connect(server, &SelectedServerState::creatorIdChanged, this, &ServerSettingsDialogState::isCreatorChanged);
        connect(server, &SelectedServerState::bannerUrlChanged, this, &ServerSettingsDialogState::bannerUrlChanged);
        connect(server, &SelectedServerState::accentColourChanged, this, &ServerSettingsDialogState::accentColourChanged);
    }
    if (dashboard) {
        connect(dashboard, &DashboardScreenState::userChanged, this, &ServerSettingsDialogState::currentUserChanged);
        connect(dashboard, &DashboardScreenState::userChanged, this, &ServerSettingsDialogState::isCreatorChanged);
        connect(dashboard, &DashboardScreenState::avatarSourceChanged, this, &ServerSettingsDialogState::ownAvatarUrlChanged);
        connect(dashboard, &DashboardScreenState::assetsCookieHeaderChanged, this,
                &ServerSettingsDialogState::assetsCookieHeaderChanged);
    }
}

QString ServerSettingsDialogState::serverName() const { return m_server ? m_server->serverName() : QString(); }
QString ServerSettingsDialogState::creatorId() const { return m_server ? m_server->creatorId() : QString(); }
QString ServerSettingsDialogState::bannerUrl() const { return m_server ? m_server->bannerUrl() : QString(); }
QString ServerSettingsDialogState::accentColour() const
{
    return m_server ? m_server->accentColour() : QStringLiteral("#FFFFFF");
}
QString ServerSettingsDialogState::currentUserId() const { return m_dashboard ? m_dashboard->userId() : QString(); }

bool ServerSettingsDialogState::isCreator() const
{
    // hasUser() has to be tested as well: with no user and no server both ids are empty and would
    // compare equal, making nobody the creator.
    return m_dashboard && m_dashboard->hasUser() && m_dashboard->userId() == creatorId();
}

QString ServerSettingsDialogState::ownAvatarUrl() const { return m_dashboard ? m_dashboard->avatarSource() : QString(); }
QString ServerSettingsDialogState::assetsCookieHeader() const
{
    return m_dashboard ? m_dashboard->assetsCookieHeader() : QString();
}
TextController *ServerSettingsDialogState::serverNameController() const
{
    return m_dashboard ? m_dashboard->serverNameController() : nullptr;
}

std::shared_ptr<const DashboardRequests> ServerSettingsDialogState::requests() const
{
    // Shared ownership lets a caller hold on to the requests across its own asynchronous work,
    // even if the dashboard goes meanwhile.
    return m_dashboard ? m_dashboard->sharedRequests() : nullptr;
}

void ServerSettingsDialogState::showDialogNotification(const QString &message, NotificationType::Value type)
{
    m_notifications->show(message, type);
}

void ServerSettingsDialogState::refresh()
{
    if (m_dashboard)
        m_dashboard->refreshSelectedServerData();
}

bool ServerSettingsDialogState::requestClose() { return AppFrame::requestRouteClose(m_route); }

bool ServerSettingsDialogState::mayClose()
{
    // The guard counts only while its owner lives. Once the owner is destroyed the pointer reads
    // null, and the leftover function, which may refer to that owner, is not called.
    if (!m_guardOwner || !m_guard)
        return true;
    // A copy: the guard may close a menu whose owner then drops the guard.
    const std::function<bool()> guard = m_guard;
    return guard();
}

void ServerSettingsDialogState::setCloseGuard(QObject *owner, std::function<bool()> guard)
{
    // A new guard replaces the earlier one, whoever owned it.
    m_guardOwner = owner;
    m_guard = std::move(guard);
}

void ServerSettingsDialogState::clearCloseGuard(const QObject *owner)
{
    // An owner that goes after another has installed its guard must not remove the newer one, so a
    // call from anyone but the current owner does nothing.
    if (m_guardOwner != owner)
        return;
    m_guardOwner.clear();
    m_guard = nullptr;
}

void ServerSettingsDialogState::tapFooterButton(CentralMenuState *menu)
{
    if (!menu)
        return;
    // The choice is made once, at the tap. The question shown and the action run therefore agree
    // even if the creator changes while the confirmation is open.
    const bool deleting = isCreator();
    QPointer<ServerSettingsDialogState> self(this);
    QPointer<DashboardScreenState> dashboard = m_dashboard;
    const QString serverId = m_serverId;
    // The action captures guarded pointers and a copy of the id, not the dialog itself, since it
    // runs later and the dialog may be gone by then.
    CentralMenuState::ConfirmAction action = [self, dashboard, serverId, deleting] {
        return endMembershipFrom(self, dashboard, serverId, deleting);
    };
    // The footer row follows the tabs, so the pill stays on it while the confirmation shows.
    if (deleting) {
        menu->showConfirmation(QStringLiteral("Are you sure you want to delete "), serverName(), QStringLiteral("?"),
                               std::move(action), QStringLiteral("This action cannot be undone."), menu->tabCount());
    } else {
        menu->showConfirmation(QStringLiteral("Are you sure you want to leave "), serverName(), QStringLiteral("?"),
                               std::move(action), std::nullopt, menu->tabCount());
    }
}
