/*
 * Runs promote, demote, kick and ban for one member. confirmAction asks through the enclosing
 * central menu, or acts at once without one; the confirmed action then looks the card up again and
 * enters handleAction. That sends the request and hands the outcome to whichever of tab, dialog
 * and server still exists. The running action doubles as a lock: while it is not None, new actions
 * are refused.
 */
#include "features/dashboard/widgets/server_content/right_sidebar/members_tab/member_card_state.h"

#include "features/dashboard/screens/dashboard_requests.h"
#include "features/dashboard/screens/selected_server_state.h"
#include "features/dashboard/screens/dashboard_screen_state.h"
#include "features/dashboard/widgets/server_content/right_sidebar/server_settings_dialog_state.h"
#include "features/dashboard/widgets/central_menu/central_menu_state.h"
#include "features/dashboard/widgets/server_content/right_sidebar/members_tab/server_settings_members_tab_content_state.h"
#include "shared/services/http/http_error.h"
#include "shared/utils/unhandled_task.h"

namespace {

// The member's card state as the user confirms: the one asked may have gone with its card.
QCoro::Task<void> actionOf(QPointer<ServerSettingsMembersTabContentState> tab, QString memberId, MemberCardState::MemberAction action)
{
    // If the tab or the member's card is gone by now, nothing is sent.
    if (MemberCardState *card = tab ? tab->cardState(memberId) : nullptr)
        co_await card->handleAction(action);
}

} // namespace

// The tab is the QObject parent, so a card never outlives it.
MemberCardState::MemberCardState(ServerSettingsMembersTabContentState *tab, const QString &memberId, bool isCurrentUser)
    : QObject(tab), m_tab(tab), m_memberId(memberId), m_isCurrentUser(isCurrentUser)
{
}

// Promote and demote share one action, told apart by the member's present rank. None gives an
// empty string.
QString MemberCardState::verb(MemberAction action, bool targetIsAdmin)
{
    switch (action) {
    case PromoteDemote: return targetIsAdmin ? QStringLiteral("demote") : QStringLiteral("promote");
    case Kick: return QStringLiteral("kick");
    case Ban: return QStringLiteral("ban");
    case None: break;
    }
    return {};
}

QString MemberCardState::failureText(const std::exception_ptr &error)
{
    try {
        // Rethrowing is how the stored exception's type is found. `error` must not be null. Only
        // an HttpError that carries a reply message gives its own text; everything else gets the
        // general sentence.
        std::rethrow_exception(error);
    } catch (const HttpError &httpError) {
        if (const auto message = httpError.replyMessage())
            return *message;
    } catch (...) {
    }
    return QStringLiteral("An error occurred while performing this action.");
}

void MemberCardState::setRunning(MemberAction action)
{
    if (m_running == action)
        return;
    m_running = action;
    emit runningActionChanged();
}

void MemberCardState::confirmAction(MemberCardState::MemberAction action, QQuickItem *context)
{
    if (m_running != None || action == None || m_isCurrentUser || !m_tab)
        return;
    const ServerMember *member = m_tab->members()->find(m_memberId);
    if (!member)
        return;
    CentralMenuState *menu = context ? CentralMenuState::enclosing(context) : nullptr;
    if (!menu) {
        UnhandledTask::start(handleAction(action));
        return;
    }
    QPointer<ServerSettingsMembersTabContentState> tab = m_tab;
    // For a non-admin "Ann" with identifier "0042", the three parts read "Are you sure you want to
    // promote ", "Ann" and " #0042?". The callback captures the id rather than this card, which
    // may be gone by the time the user confirms.
    menu->showConfirmation(QStringLiteral("Are you sure you want to ") + verb(action, member->isAdmin) + QLatin1Char(' '),
                           member->username, QStringLiteral(" #") + member->identifier + QLatin1Char('?'),
                           [tab, memberId = m_memberId, action] { return actionOf(tab, memberId, action); });
}

QCoro::Task<void> MemberCardState::handleAction(MemberAction action)
{
    // Checked again because time may have passed since the question was shown.
    if (m_running != None || action == None || m_isCurrentUser || !m_tab)
        co_return;
    const ServerMember *listed = m_tab->members()->find(m_memberId);
    const auto requests = m_tab->requests();
    if (!listed || !requests)
        co_return;
    // Copied before the wait, since the list may change during it and leave `listed` dangling.
    const bool isAdmin = listed->isAdmin;
    const QString memberId = m_memberId;
    const QString serverId = m_tab->serverId();
    QPointer<MemberCardState> self(this);
    QPointer<ServerSettingsMembersTabContentState> tab = m_tab;
    QPointer<SelectedServerState> server = m_tab->server();
    QPointer<ServerSettingsDialogState> dialog = m_tab->dialog();
    // Set before the first wait, so a second action is refused from here on.
    setRunning(action);

    std::optional<QString> message;
    std::optional<QString> failure;
    try {
        // Mind the argument order: the ban request takes the server id first, the other three the
        // member id first.
        if (action == PromoteDemote && isAdmin)
            message = (co_await requests->demoteAdminService.request(memberId, serverId)).data.message;
        else if (action == PromoteDemote)
            message = (co_await requests->promoteMemberService.request(memberId, serverId)).data.message;
        else if (action == Kick)
            message = (co_await requests->kickMemberService.request(memberId, serverId)).data.message;
        else
            message = (co_await requests->banMemberService.request(serverId, memberId)).data.message;
    } catch (...) {
        failure = failureText(std::current_exception());
    }
    // Exactly one of message and failure is set here. Awaiting the reload keeps the action marked
    // as running until the list is up to date.
    if (message && tab) {
        tab->report(*message, NotificationType::Success);
        co_await tab->reloadAfterAction();
    } else if (message && dialog) {
        // The tab is gone, the dashboard still follows.
        dialog->refresh();
    } else if (message && server) {
        UnhandledTask::start(server->fetchSelectedServerData(false));
    } else if (failure && tab) {
        // A failure changed nothing that needs reloading, so without a tab it is dropped.
        tab->report(*failure, NotificationType::Error);
    }
    // The card itself may have gone during the waits, for example when a kicked member leaves the
    // list.
    if (self)
        setRunning(None);
}
