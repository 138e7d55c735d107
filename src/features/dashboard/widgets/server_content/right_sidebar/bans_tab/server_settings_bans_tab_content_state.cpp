/*
 * Runs the list of banned users and the unbanning of each. On completion the tab takes the server
 * id and request objects from its server or dialog and fetches the bans; cardState() then hands
 * out one card state per user id, owned by the tab. A card sends the unban, reports the outcome
 * through the tab and has it reload, after which the dialog or the server is refreshed. Tab, card
 * and dialog can be destroyed during a request, so the coroutines hold QPointers and check them
 * after each wait.
 */
#include "features/dashboard/widgets/server_content/right_sidebar/bans_tab/server_settings_bans_tab_content_state.h"

#include <QLoggingCategory>
#include <QQmlEngine>

#include "features/dashboard/screens/dashboard_requests.h"
#include "features/dashboard/screens/selected_server_state.h"
#include "features/dashboard/widgets/central_menu/central_menu_state.h"
#include "features/dashboard/screens/dashboard_screen_state.h"
#include "features/dashboard/widgets/server_content/right_sidebar/server_settings_dialog_state.h"
#include "features/dashboard/widgets/server_content/right_sidebar/members_tab/member_card_state.h"
#include "shared/utils/unhandled_task.h"

Q_LOGGING_CATEGORY(lcBansTab, "corvalen.dashboard.bans")

namespace {

// Takes the pointer by value, so it lives in the coroutine's own frame and not in the lambda that
// started it. A card gone by the time of the confirmation makes this do nothing.
QCoro::Task<void> unbanFrom(QPointer<BannedUserCardState> card)
{
    if (card)
        co_await card->handleUnban();
}

} // namespace

BannedUserCardState::BannedUserCardState(ServerSettingsBansTabContentState *tab, const QString &userId)
    : QObject(tab), m_tab(tab), m_userId(userId)
{
}

void BannedUserCardState::setUnbanning(bool unbanning)
{
    if (m_unbanning == unbanning)
        return;
    m_unbanning = unbanning;
    emit unbanningChanged();
}

void BannedUserCardState::confirmUnban(QQuickItem *context)
{
    if (m_unbanning || !m_tab)
        return;
    // The name for the question comes from the current list; a user no longer in it is not asked
    // about.
    const BannedUser *user = m_tab->bannedUsers()->find(m_userId);
    if (!user)
        return;
    CentralMenuState *menu = context ? CentralMenuState::enclosing(context) : nullptr;
    // With no menu around the item there is nowhere to ask, so the unban starts at once.
    if (!menu) {
        UnhandledTask::start(handleUnban());
        return;
    }
    QPointer<BannedUserCardState> self(this);
    menu->showConfirmation(QStringLiteral("Are you sure you want to unban "), user->userInfo.username,
                           QStringLiteral(" #") + user->userInfo.identifier + QLatin1Char('?'), [self] { return unbanFrom(self); });
}

QCoro::Task<void> BannedUserCardState::handleUnban()
{
    if (m_unbanning || !m_tab)
        co_return;
    const auto requests = m_tab->requests();
    if (!requests)
        co_return;
    // What is needed after the wait is copied to locals first: the card is a child of the tab, and
    // both may be gone when the reply comes.
    const QString userId = m_userId;
    const QString serverId = m_tab->serverId();
    QPointer<BannedUserCardState> self(this);
    QPointer<ServerSettingsBansTabContentState> tab = m_tab;
    QPointer<SelectedServerState> server = m_tab->server();
    QPointer<ServerSettingsDialogState> dialog = m_tab->dialog();
    setUnbanning(true);

    // At most one of the two gets set; the try block covers the request alone, so an error in the
    // reload below is not reported as a failed unban.
    std::optional<QString> message;
    std::optional<QString> failure;
    try {
        message = (co_await requests->unbanMemberService.request(serverId, userId)).data.message;
    } catch (...) {
        failure = MemberCardState::failureText(std::current_exception());
    }
    // After a success the best surviving object does the refresh: the tab, which reloads its list
    // too, else the dialog, else the server. A failure is shown only while the tab exists.
    if (message && tab) {
        tab->report(*message, NotificationType::Success);
        co_await tab->reloadAfterUnban();
    } else if (message && dialog) {
        dialog->refresh();
    } else if (message && server) {
        UnhandledTask::start(server->fetchSelectedServerData(false));
    } else if (failure && tab) {
        tab->report(*failure, NotificationType::Error);
    }
    // Cleared only after the reload, so the same card can't send a second unban while the list is
    // still being fetched.
    if (self)
        setUnbanning(false);
}

ServerSettingsBansTabContentState::ServerSettingsBansTabContentState(QObject *parent)
    : QObject(parent), m_bannedUsers(new BannedUserListModel(this))
{
}

void ServerSettingsBansTabContentState::setServer(SelectedServerState *server)
{
    if (m_server == server)
        return;
    m_server = server;
    emit serverChanged();
}

ServerSettingsDialogState *ServerSettingsBansTabContentState::dialog() const { return m_dialog; }

void ServerSettingsBansTabContentState::setDialog(ServerSettingsDialogState *dialog)
{
    if (m_dialog == dialog)
        return;
    m_dialog = dialog;
    // The dialog's server replaces the one set before; a null dialog, or one without a server,
    // leaves it as it is.
    if (dialog && dialog->server())
        m_server = dialog->server();
    emit serverChanged();
}

void ServerSettingsBansTabContentState::report(const QString &message, NotificationType::Value type)
{
    // The message goes both to the dialog, if there is one, and out through the signal.
    if (m_dialog)
        m_dialog->showDialogNotification(message, type);
    emit notify(message, type);
}

// Server and dialog must be set before this runs, as the id and request objects are copied here,
// once. The dialog's id takes precedence over the server's, but its request objects do so only if
// it has them.
void ServerSettingsBansTabContentState::componentComplete()
{
    if (m_started)
        return;
    m_started = true;
    if (m_server) {
        m_serverId = m_server->serverId();
        m_requests = m_server->requests();
    }
    if (m_dialog) {
        m_serverId = m_dialog->serverId();
        if (auto requests = m_dialog->requests())
            m_requests = std::move(requests);
    }
    UnhandledTask::start(fetchBans());
}

void ServerSettingsBansTabContentState::setLoading(bool loading)
{
    if (m_loading == loading)
        return;
    m_loading = loading;
    emit loadingChanged();
}

QCoro::Task<void> ServerSettingsBansTabContentState::fetchBans()
{
    QPointer<ServerSettingsBansTabContentState> self(this);
    // Numbers each fetch so that only the newest may change the state. If fetch 2 starts while 1
    // is waiting, reply 1 finds m_request at 2 and is dropped, leaving the loading flag to fetch
    // 2.
    const quint64 request = ++m_request;
    setLoading(true);
    const auto requests = m_requests;
    try {
        // Thrown inside the try block so that missing request objects take the same path as a
        // failed request, which also ends the loading state.
        if (!requests)
            throw std::runtime_error("No request objects");
        const auto reply = co_await requests->getServerBansService.request(m_serverId);
        // self is tested first, because reading m_request on a destroyed tab would be invalid.
        if (!self || request != m_request)
            co_return;
        // A reply without data empties the list and leaves the count unset, not 0.
        m_bannedUsers->setBannedUsers(reply.data.data ? reply.data.data->bannedUsers : QList<BannedUser>());
        m_count = reply.data.data ? std::optional<qint64>(reply.data.data->count) : std::nullopt;
        emit bansChanged();
        setLoading(false);
    } catch (...) {
        if (!self || request != m_request)
            co_return;
        // The list shown before stays.
        qCDebug(lcBansTab).noquote() << QStringLiteral("Failed to fetch server bans: ")
                                            + UnhandledTask::describe(std::current_exception());
        setLoading(false);
    }
}

QCoro::Task<void> ServerSettingsBansTabContentState::reloadAfterUnban()
{
    // Copied before the wait, since the members go with the tab. fetchBans() handles a failed
    // request itself, so the refresh below follows then as well.
    QPointer<ServerSettingsDialogState> dialog = m_dialog;
    QPointer<SelectedServerState> server = m_server;
    co_await fetchBans();
    // Runs even when the tab has gone meanwhile.
    if (dialog)
        dialog->refresh();
    else if (server)
        UnhandledTask::start(server->fetchSelectedServerData(false));
}

// The same card is returned for an id on every call, so its unbanning flag survives a rebuilt
// delegate. A new one is made only for an id in the list, otherwise the result is null.
BannedUserCardState *ServerSettingsBansTabContentState::cardState(const QString &userId)
{
    if (BannedUserCardState *card = m_cards.value(userId))
        return card;
    if (!m_bannedUsers->find(userId))
        return nullptr;
    auto *card = new BannedUserCardState(this, userId);
    // Handed to QML by a call: the tab keeps it, the engine must not collect it.
    QQmlEngine::setObjectOwnership(card, QQmlEngine::CppOwnership);
    m_cards.insert(userId, card);
    return card;
}
