/*
 * Loads a server's invite code and member list, regenerates the code under a cooldown and hands
 * out the state object behind a member's card. componentComplete copies the ids and request
 * objects once and then starts both fetches, so a dialog or server set later does not change what
 * is fetched. The fetches and the regeneration hold a QPointer to the tab and test it after their
 * co_await, since the tab can be destroyed while a reply is under way. A new invite goes through
 * setInvite first and startCountdownTimer second, because the timer decides from the stored time.
 */
#include "features/dashboard/widgets/server_content/right_sidebar/members_tab/server_settings_members_tab_content_state.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QLoggingCategory>
#include <QQmlEngine>

#include <algorithm>

#include "features/dashboard/screens/dashboard_requests.h"
#include "features/dashboard/screens/selected_server_state.h"
#include "features/dashboard/widgets/central_menu/central_menu_state.h"
#include "features/dashboard/screens/dashboard_screen_state.h"
#include "features/dashboard/widgets/server_content/right_sidebar/server_settings_dialog_state.h"
#include "features/dashboard/widgets/server_content/right_sidebar/members_tab/member_card_state.h"
#include "features/dashboard/widgets/server_content/right_sidebar/server_settings/utils/server_settings_texts.h"
#include "shared/services/http/http_error.h"
#include "shared/utils/profile_picture_urls.h"
#include "shared/utils/unhandled_task.h"

Q_LOGGING_CATEGORY(lcMembersTab, "corvalen.dashboard.members")

namespace {

// A free coroutine instead of a coroutine lambda: its parameter lives in the coroutine's own
// frame, while a lambda's captures would go with the closure.
QCoro::Task<void> regenerateFrom(QPointer<ServerSettingsMembersTabContentState> tab)
{
    if (tab)
        co_await tab->regenerateInviteCode();
}

} // namespace

ServerSettingsMembersTabContentState::ServerSettingsMembersTabContentState(QObject *parent)
    : QObject(parent), m_members(new MemberListModel(this))
{
    m_countdown.setSingleShot(false);
    m_countdown.setInterval(1000);
    connect(&m_countdown, &ClockTimer::timeout, this, &ServerSettingsMembersTabContentState::onCountdownTick);
    m_copiedTimer.setSingleShot(true);
    m_copiedTimer.setInterval(2000);
    connect(&m_copiedTimer, &ClockTimer::timeout, this, [this] {
        m_copied = false;
        emit copiedChanged();
    });
}

// The timers stop with their members; answers still under way find the tab gone.
ServerSettingsMembersTabContentState::~ServerSettingsMembersTabContentState() = default;

void ServerSettingsMembersTabContentState::setServer(SelectedServerState *server)
{
    if (m_server == server)
        return;
    m_server = server;
    emit serverChanged();
}

ServerSettingsDialogState *ServerSettingsMembersTabContentState::dialog() const { return m_dialog; }

void ServerSettingsMembersTabContentState::setDialog(ServerSettingsDialogState *dialog)
{
    if (m_dialog == dialog)
        return;
    m_dialog = dialog;
    // A dialog without a server, or a null dialog, leaves the server set before in place. Both
    // properties notify through serverChanged, so one signal covers the two.
    if (dialog && dialog->server())
        m_server = dialog->server();
    emit serverChanged();
}

void ServerSettingsMembersTabContentState::report(const QString &message, NotificationType::Value type)
{
    if (m_dialog)
        m_dialog->showDialogNotification(message, type);
    // Sent with or without a dialog, so a listener of the signal gets each report.
    emit notify(message, type);
}

void ServerSettingsMembersTabContentState::setOwnAvatarUrl(const QString &url)
{
    if (m_ownAvatarUrl == url)
        return;
    m_ownAvatarUrl = url;
    emit ownAvatarUrlChanged();
}

// QML calls this once the bindings written on the element are set, so the order of dialog and
// server in the markup does not matter.
void ServerSettingsMembersTabContentState::componentComplete()
{
    if (m_started)
        return;
    m_started = true;
    // The inputs of the tab as it is built: the dialog is modal over this server.
    if (m_server) {
        m_serverId = m_server->serverId();
        m_creatorId = m_server->creatorId();
        // An empty id is kept as nullopt, which equals no member id; see the comparison in
        // cardState.
        m_currentUserId = m_server->currentUserId().isEmpty() ? std::nullopt : std::optional<QString>(m_server->currentUserId());
        m_requests = m_server->requests();
    }
    // The dialog's ids replace the server's even when empty, but its request objects do so only
    // when it has them.
    if (m_dialog) {
        m_serverId = m_dialog->serverId();
        m_creatorId = m_dialog->creatorId();
        m_currentUserId = m_dialog->currentUserId().isEmpty() ? std::nullopt : std::optional<QString>(m_dialog->currentUserId());
        if (auto requests = m_dialog->requests())
            m_requests = std::move(requests);
    }
    // creatorId and currentUserId notify through this signal too, and they have just been filled.
    emit serverChanged();
    // Both loading flags begin as true, so the tab already counts as loading before either fetch
    // starts.
    UnhandledTask::start(fetchInviteCode());
    UnhandledTask::start(fetchMembersCount());
}

// --- invite code ---

qint64 ServerSettingsMembersTabContentState::elapsedSeconds() const
{
    // The 0 for a missing time would read as a cooldown just begun, so inCooldown and
    // startCountdownTimer test m_lastRegeneratedAt themselves.
    return m_lastRegeneratedAt ? ServerSettingsTexts::elapsedSeconds(*m_lastRegeneratedAt, now(), m_clockSkew) : 0;
}

bool ServerSettingsMembersTabContentState::inCooldown() const
{
    return m_lastRegeneratedAt && elapsedSeconds() < cooldownSeconds;
}

QString ServerSettingsMembersTabContentState::countdownText() const
{
    // With 840 s elapsed the text is made for the remaining 60 s; at exactly 900 s inCooldown is
    // false and the text is empty.
    return inCooldown() ? ServerSettingsTexts::getCountdownText(cooldownSeconds - elapsedSeconds()) : QString();
}

QString ServerSettingsMembersTabContentState::regenerateTooltipText() const
{
    // No time means no regeneration is known. With a time but no user, the text ends in "by
    // Unknown#0000".
    if (!m_lastRegeneratedAt)
        return QStringLiteral("Last regenerated never");
    return QStringLiteral("Last regenerated ") + ServerSettingsTexts::getTimeAgo(*m_lastRegeneratedAt, now(), m_clockSkew)
           + QStringLiteral(" by ") + (m_lastRegeneratedBy ? m_lastRegeneratedBy->username : QStringLiteral("Unknown"))
           + QLatin1Char('#') + (m_lastRegeneratedBy ? m_lastRegeneratedBy->identifier : QStringLiteral("0000"));
}

void ServerSettingsMembersTabContentState::setInviteLoading(bool loading)
{
    if (m_inviteLoading == loading)
        return;
    m_inviteLoading = loading;
    emit loadingChanged();
}

// Replaces code, time, user and skew together, so they always stem from the same reply. Null data
// clears the first three: the placeholder shows and no cooldown applies.
void ServerSettingsMembersTabContentState::setInvite(const std::optional<InviteCodeData> &data,
                                                     std::optional<std::chrono::microseconds> skew)
{
    m_inviteCode = data ? std::optional<QString>(data->inviteCode) : std::nullopt;
    m_lastRegeneratedAt = data && data->lastRegeneratedAt ? std::optional<QDateTime>(data->lastRegeneratedAt->toQDateTime())
                                                          : std::nullopt;
    m_lastRegeneratedBy = data ? data->lastRegeneratedBy : std::nullopt;
    m_clockSkew = skew;
    emit inviteChanged();
    emit cooldownChanged();
}

QCoro::Task<void> ServerSettingsMembersTabContentState::fetchInviteCode()
{
    QPointer<ServerSettingsMembersTabContentState> self(this);
    setInviteLoading(true);
    // The coroutine's own shared_ptr keeps the request objects alive until the reply is in, even
    // if the tab goes first.
    const auto requests = m_requests;
    try {
        // Thrown inside the try so that missing request objects end the loading state by the same
        // path as a failed request.
        if (!requests)
            throw std::runtime_error("No request objects");
        const auto reply = co_await requests->getInviteCodeService.request(m_serverId);
        if (!self)
            co_return;
        setInvite(reply.data.data, reply.clockSkew);
        setInviteLoading(false);
        startCountdownTimer();
    } catch (...) {
        if (!self)
            co_return;
        // A failed fetch is only logged; the code and cooldown held so far stay.
        qCDebug(lcMembersTab).noquote() << QStringLiteral("Failed to fetch invite code: ")
                                               + UnhandledTask::describe(std::current_exception());
        setInviteLoading(false);
    }
}

void ServerSettingsMembersTabContentState::startCountdownTimer()
{
    // Stopped first because the new reply may carry no time or one whose cooldown is over. A code
    // regenerated 300 s ago starts the ticks for another 600 s; one from 1000 s ago starts none.
    m_countdown.stop();
    if (!m_lastRegeneratedAt)
        return;
    if (elapsedSeconds() < cooldownSeconds)
        m_countdown.start();
}

// Elapsed time comes from the clock and not from counting ticks, so a late tick loses nothing. The
// signal also goes out on the tick that stops the timer, which is what clears the text and enables
// the button.
void ServerSettingsMembersTabContentState::onCountdownTick()
{
    if (elapsedSeconds() >= cooldownSeconds)
        m_countdown.stop();
    emit cooldownChanged();
}

void ServerSettingsMembersTabContentState::toggleRevealed()
{
    m_revealed = !m_revealed;
    emit revealedChanged();
}

void ServerSettingsMembersTabContentState::copyInviteCode()
{
    if (!m_inviteCode)
        return;
    if (auto *clipboard = QGuiApplication::clipboard())
        clipboard->setText(*m_inviteCode);
    // A signal of its own, since a second copy within the 2 s finds copied already true and
    // changes no property value.
    emit copiedBubbleRequested();
    m_copied = true;
    emit copiedChanged();
    m_copiedTimer.start();
}

void ServerSettingsMembersTabContentState::confirmRegenerateInviteCode(QQuickItem *context)
{
    if (m_regenerating)
        return;
    CentralMenuState *menu = context ? CentralMenuState::enclosing(context) : nullptr;
    if (!menu) {
        UnhandledTask::start(regenerateInviteCode());
        return;
    }
    // The menu may call back after the tab has gone, so the callback holds a QPointer and
    // regenerateFrom tests it.
    QPointer<ServerSettingsMembersTabContentState> self(this);
    menu->showConfirmation(QStringLiteral("Are you sure you want to regenerate the "), QStringLiteral("server invite code"),
                           QStringLiteral("?"), [self] { return regenerateFrom(self); }, regenerateTooltipText());
}

QCoro::Task<void> ServerSettingsMembersTabContentState::regenerateInviteCode()
{
    // Tested again here because another run may have begun while the confirmation was open.
    if (m_regenerating)
        co_return;
    QPointer<ServerSettingsMembersTabContentState> self(this);
    m_regenerating = true;
    // Two signals, as regenerating notifies through inviteChanged and regenerateEnabled through
    // cooldownChanged.
    emit inviteChanged();
    emit cooldownChanged();
    const auto requests = m_requests;
    std::optional<QString> failure;
    try {
        if (!requests)
            throw std::runtime_error("No request objects");
        const auto reply = co_await requests->updateInviteCodeService.request(m_serverId);
        if (!self)
            co_return;
        // Cleared before setInvite, whose signals make the view read regenerating and
        // regenerateEnabled again.
        m_regenerating = false;
        setInvite(reply.data.data, reply.clockSkew);
        startCountdownTimer();
        report(reply.data.message, NotificationType::Success);
        co_return;
    } catch (const HttpError &error) {
        // The service's own message is preferred. Errors other than HttpError, missing request
        // objects included, get the general text below.
        failure = error.replyMessage().value_or(QStringLiteral("Failed to regenerate invite code."));
    } catch (...) {
        failure = QStringLiteral("An unexpected error occurred.");
    }
    if (!self)
        co_return;
    // Only the flag is reset: the old code and its cooldown remain valid for the view.
    m_regenerating = false;
    emit inviteChanged();
    emit cooldownChanged();
    report(*failure, NotificationType::Error);
}

// --- members ---

void ServerSettingsMembersTabContentState::setMembersLoading(bool loading)
{
    if (m_membersLoading == loading)
        return;
    m_membersLoading = loading;
    emit loadingChanged();
}

QCoro::Task<void> ServerSettingsMembersTabContentState::fetchMembersCount()
{
    QPointer<ServerSettingsMembersTabContentState> self(this);
    // Numbers the fetches so that only the latest may change the tab. If fetch 2 starts while
    // fetch 1 waits, the reply to 1 sees the number 2 and returns, leaving the loading flag for 2
    // to clear.
    const quint64 request = ++m_membersRequest;
    setMembersLoading(true);
    const auto requests = m_requests;
    try {
        if (!requests)
            throw std::runtime_error("No request objects");
        const auto reply = co_await requests->getServerMembersService.request(m_serverId);
        if (!self || request != m_membersRequest)
            co_return;
        QList<ServerMember> list = reply.data.data ? reply.data.data->members : QList<ServerMember>();
        // Where the admin flags differ the admin goes first, whatever the dates; otherwise the
        // earlier join date does. Members with equal flags and dates keep the reply's order.
        std::stable_sort(list.begin(), list.end(), [](const ServerMember &a, const ServerMember &b) {
            if (a.isAdmin != b.isAdmin)
                return a.isAdmin;
            return a.joinDate.microsecondsSinceEpoch() < b.joinDate.microsecondsSinceEpoch();
        });
        // Tells a reply without data from one with an empty list; both leave the model empty.
        m_hasMemberList = reply.data.data.has_value();
        m_members->setMembers(std::move(list));
        m_count = reply.data.data ? std::optional<qint64>(reply.data.data->count) : std::nullopt;
        emit membersChanged();
        setMembersLoading(false);
    } catch (...) {
        if (!self || request != m_membersRequest)
            co_return;
        // The list shown before stays.
        qCDebug(lcMembersTab).noquote() << QStringLiteral("Failed to fetch server members: ")
                                               + UnhandledTask::describe(std::current_exception());
        setMembersLoading(false);
    }
}

QCoro::Task<void> ServerSettingsMembersTabContentState::reloadAfterAction()
{
    QPointer<ServerSettingsMembersTabContentState> self(this);
    // Copied before the co_await, because the tab's members cannot be read once it is gone.
    QPointer<ServerSettingsDialogState> dialog = m_dialog;
    QPointer<SelectedServerState> server = m_server;
    // fetchMembersCount catches its own errors, so the reload below also follows a failed fetch.
    co_await fetchMembersCount();
    // Runs even when the tab has gone meanwhile.
    if (dialog)
        dialog->refresh();
    else if (server)
        UnhandledTask::start(server->fetchSelectedServerData(false));
}

MemberCardState *ServerSettingsMembersTabContentState::cardState(const QString &memberId)
{
    // Looked up before the list, so a member no longer listed still gets the state already made
    // for them.
    if (MemberCardState *card = m_cards.value(memberId))
        return card;
    if (!m_members->find(memberId))
        return nullptr;
    // Without a known user the comparison is false, and no card counts as the user's own.
    auto *card = new MemberCardState(this, memberId, m_currentUserId == memberId);
    // Handed to QML by a call: the tab keeps it, the engine must not collect it.
    QQmlEngine::setObjectOwnership(card, QQmlEngine::CppOwnership);
    m_cards.insert(memberId, card);
    return card;
}

void ServerSettingsMembersTabContentState::releaseCardState(const QString &memberId)
{
    // A busy state stays in m_cards, so cardState returns the same object with its running action;
    // a later release can still drop it.
    const auto card = m_cards.constFind(memberId);
    if (card == m_cards.cend() || (*card)->busy())
        return;
    // Later: the card that let it go may still be reading it.
    (*card)->deleteLater();
    // Removed at once although the deletion waits, so a cardState call in between makes a new
    // object instead of returning the dying one.
    m_cards.erase(card);
}

QString ServerSettingsMembersTabContentState::avatarUrl(const QString &memberId, const QString &thumbnailKey) const
{
    // Empty strings become nullopt here, so the helper sees a missing picture as missing and not
    // as an empty URL or key.
    const std::optional<QString> own = m_ownAvatarUrl.isEmpty() ? std::nullopt : std::optional<QString>(m_ownAvatarUrl);
    const std::optional<QString> key = thumbnailKey.isEmpty() ? std::nullopt : std::optional<QString>(thumbnailKey);
    return memberProfilePictureUrl(m_currentUserId, own, memberId, key).value_or(QString());
}

QString ServerSettingsMembersTabContentState::formatJoinDate(const QDateTime &date)
{
    return ServerSettingsTexts::sinceDate(QStringLiteral("Member since "), date);
}
