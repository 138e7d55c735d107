/*
 * Runs the dashboard: it loads the user and the server list, tracks the selection and tab, and
 * carries out server actions. m_servers, m_accentColours and the tracker are the sources; after a
 * change to them rebuildServerRows copies the result into the QML model, and m_selected does the
 * same for media. Work on the service runs in coroutines that hold the requests by shared pointer
 * and check a QPointer to the state after an await. start() must run before anything that uses
 * m_requests. Pending delays are owned timer slots, so resetting a slot cancels its call.
 */
#include "features/dashboard/screens/dashboard_screen_state.h"

#include <QFileInfo>
#include <limits>
#include <algorithm>
#include <QPointer>
#include <QQuickWindow>
#include <QUrl>
#include <QUrlQuery>

#include "core/window/services/window_manager.h"
#include "core/window/widgets/custom_title_bar.h"
#include "features/auth/screens/auth_form_rules.h"
#include "features/dashboard/screens/add_server_dialog.h"
#include "features/dashboard/screens/dashboard_requests.h"
#include "features/dashboard/screens/dashboard_screen.h"
#include "features/dashboard/services/seen_media/file_seen_media_storage.h"
#include "features/dashboard/utils/new_media/new_media_tracker.h"
#include "shared/services/http/http_error.h"
#include "shared/services/secure_storage.h"
#include "shared/utils/app_colours.h"
#include "shared/utils/open_menus.h"
#include "shared/utils/profile_picture_urls.h"
#include "shared/utils/sleep_for.h"
#include "shared/utils/unhandled_task.h"
#include "shared/widgets/global_confirmation_dialog.h"

Q_LOGGING_CATEGORY(lcDashboard, "corvalen.dashboard")

namespace {

using namespace std::chrono_literals;

// Counted from the start of the last list load, not from its end.
constexpr auto focusRefreshAfter = 60s;
constexpr auto notificationLifetime = 5s;

// Null, empty and whitespace-only text all count as blank.
bool isBlank(const std::optional<QString> &text) { return !text || text->trimmed().isEmpty(); }

// Expects a non-null pointer. Rethrowing is how the stored exception's type is found out.
QString failureMessage(const std::exception_ptr &error)
{
    try {
        std::rethrow_exception(error);
    } catch (const HttpError &httpError) {
        // An HttpError without a response falls through to the general text, as does every other
        // exception.
        if (httpError.response())
            return AuthFormRules::failureText(httpError);
    } catch (...) {
    }
    return QStringLiteral("An unexpected error occurred.");
}

// Null becomes an invalid QVariant, which QML reads as undefined.
QVariant optionalDate(const std::optional<DateTime> &date) { return date ? QVariant(date->toQDateTime()) : QVariant(); }

} // namespace

DashboardScreenState::DashboardScreenState(QQuickItem *parent) : DashboardScreenState(SecureStorage::instance(), parent) {}

DashboardScreenState::DashboardScreenState(SecureStorage &store, QQuickItem *parent)
    : QQuickItem(parent), m_store(store),
      // Deleted from the event loop: its last owner may let go inside the tracker's own signal.
      m_tracker(new NewMediaTracker(std::make_shared<FileSeenMediaStorage>()), [](NewMediaTracker *tracker) { tracker->deleteLater(); }),
      m_serverModel(new ServerListModel(this)), m_selected(new SelectedServerState(m_tracker, this)),
      m_newServerName(new TextController(this)), m_inviteCode(new TextController(this)),
      m_serverName(new TextController(this)), m_serverTitleKey(new ServerTitleKey(this))
{
    // Server rows carry the counts of new items, so they are rebuilt when the marks change.
    connect(m_selected, &SelectedServerState::newMarksChanged, this, &DashboardScreenState::rebuildServerRows);
    connect(m_selected, &SelectedServerState::viewerMembershipLoaded, this, &DashboardScreenState::applyViewerMembership);
}

DashboardScreenState::~DashboardScreenState()
{
    // Disconnected before the flag is cleared, so the first-frame handler cannot raise it again.
    disconnect(m_firstFrame);
    DashboardScreen::isVisibleNotifier().setValue(false);
    disconnect(m_windowFocus);
    m_notificationTimer.reset();
    m_serverCookieTimer.reset();
    m_assetsCookieTimer.reset();
    // The tracker stays until its last write has reached the file.
    UnhandledTask::start([](std::shared_ptr<NewMediaTracker> tracker) -> QCoro::Task<void> {
        // The tracker comes in as a parameter, which lives in the coroutine frame. A capture would
        // die with the temporary lambda at the end of the statement, while the flush may still be
        // running.
        co_await tracker->flush();
    }(m_tracker));
}

void DashboardScreenState::componentComplete()
{
    QQuickItem::componentComplete();
    start();
}

void DashboardScreenState::itemChange(ItemChange change, const ItemChangeData &value)
{
    QQuickItem::itemChange(change, value);
    // A null window means the item left its scene. While the first-frame connection is pending,
    // another scene change adds no second one.
    if (change != ItemSceneChange || !value.window || m_firstFrame)
        return;
    // frameSwapped can be emitted from the render thread; the queued connection brings the call to
    // this object's thread.
    m_firstFrame = connect(value.window, &QQuickWindow::frameSwapped, this, [this] {
        disconnect(m_firstFrame);
        DashboardScreen::isVisibleNotifier().setValue(true);
    }, Qt::QueuedConnection);
}

void DashboardScreenState::start()
{
    // Makes a second call harmless; it would otherwise replace the requests and load everything
    // again.
    if (m_started)
        return;
    m_started = true;
    CustomTitleBar::instance().setAddServerHandler(this, &DashboardScreenState::showAddServerMenu);
    m_windowFocus = connect(&WindowManager::instance(), &WindowManager::focused, this, &DashboardScreenState::onWindowFocus);
    // Must precede the two loads below, which copy m_requests as soon as they start.
    m_requests = std::make_shared<DashboardRequests>();
    m_selected->setRequests(m_requests);
    UnhandledTask::start(getServers());
    UnhandledTask::start(getUserInfo());
}

// Valid only after start(), as m_requests is null until then.
const DashboardRequests &DashboardScreenState::requests() const { return *m_requests; }

void DashboardScreenState::SlotDeleter::operator()(ClockTimer *timer) const
{
    // The call may end its own slot, so the timer goes from the event loop.
    timer->stop();
    timer->deleteLater();
}

// Returns an owning slot: the call happens once, and destroying or replacing the slot before that
// cancels it.
DashboardScreenState::Slot DashboardScreenState::callAfter(std::chrono::milliseconds delay, std::function<void()> fn)
{
    Slot timer(new ClockTimer);
    timer->setSingleShot(true);
    // The timer is its own context object, so the connection and the captured function go away
    // with it.
    QObject::connect(timer.get(), &ClockTimer::timeout, timer.get(), std::move(fn));
    // Whole days of delay are as good as never within a run; ClockTimer takes an int.
    timer->start(std::min<std::chrono::milliseconds>(std::max<std::chrono::milliseconds>(delay, std::chrono::milliseconds(0)),
                                                     std::chrono::milliseconds(std::numeric_limits<int>::max())));
    return timer;
}

// --- what QML reads ---

QVariant DashboardScreenState::usernameUpdatedAt() const { return m_user ? optionalDate(m_user->usernameUpdatedAt) : QVariant(); }

QVariant DashboardScreenState::identifierUpdatedAt() const
{
    return m_user ? optionalDate(m_user->identifierUpdatedAt) : QVariant();
}

void DashboardScreenState::setServersLoading(bool loading)
{
    if (loading == m_serversLoading)
        return;
    m_serversLoading = loading;
    emit serversLoadingChanged();
}

void DashboardScreenState::setUser(const std::optional<UserInfo> &user)
{
    if (user == m_user)
        return;
    m_user = user;
    // Passed on before userChanged is emitted, so handlers of that signal find m_selected with the
    // same user.
    m_selected->setCurrentUserId(m_user ? std::optional<QString>(m_user->id) : std::nullopt);
    emit userChanged();
}

void DashboardScreenState::setUserLoading(bool loading)
{
    if (loading == m_userLoading)
        return;
    m_userLoading = loading;
    emit userLoadingChanged();
}

void DashboardScreenState::setAvatarSource(const std::optional<QString> &source)
{
    if (source == m_avatarSource)
        return;
    // Compares what the getter returns before and after, because the stored optional can change
    // while the value QML sees does not.
    const QString before = avatarSource();
    m_avatarSource = source;
    if (avatarSource() != before)
        emit avatarSourceChanged();
}

void DashboardScreenState::setAssetsCookieHeader(const std::optional<QString> &header)
{
    if (header == m_assetsCookieHeader)
        return;
    const QString before = assetsCookieHeader();
    m_assetsCookieHeader = header;
    if (assetsCookieHeader() != before)
        emit assetsCookieHeaderChanged();
}

// Gives one entry per tab in the order of ServerMediaTab::all(), with 0 where the tracker has no
// count, so a view can index the list by tab.
QList<int> DashboardScreenState::newMediaCounts(const QString &serverId) const
{
    const TabCounts counts = m_tracker->newCounts(serverId);
    QList<int> result;
    for (ServerMediaTab tab : ServerMediaTab::all()) {
        const qint64 *count = counts.find(tab);
        result.append(count ? int(*count) : 0);
    }
    return result;
}

// --- rebuild ---

void DashboardScreenState::rebuildServerRows()
{
    // Starts from scratch on every call, which is cheap for the views because setRows signals only
    // real differences. The accent map wins over the record's own hex, which is just the fallback
    // for an id not in the map.
    QList<ServerListModel::Row> rows;
    rows.reserve(m_servers.size());
    for (const Server &server : m_servers)
        rows.append({server, m_accentColours.value(server.id, AppColours::fromHex(server.accentColour)),
                     selectedServerId() == server.id, newMediaCounts(server.id)});
    m_serverModel->setRows(std::move(rows));
    // While deselected the state keeps the record of the server that slides out.
    if (const std::optional<QString> id = selectedServerId()) {
        const auto server = std::find_if(m_servers.cbegin(), m_servers.cend(), [&](const Server &s) { return s.id == *id; });
        // A selected id that is no longer in the list clears the record instead of leaving a stale
        // one.
        m_selected->setRecord(server == m_servers.cend() ? std::nullopt : std::optional<Server>(*server));
    }
}

// --- the server list and the user ---

QCoro::Task<void> DashboardScreenState::getServers(bool isBackgroundRefresh)
{
    QPointer<DashboardScreenState> self(this);
    // Set before the request, so a failed load also holds back the next refresh on focus.
    m_lastListLoad = now();
    // Overlapping loads: only the one started last may set the list.
    const quint64 load = ++m_listLoadCounter;
    const auto requests = m_requests;
    try {
        auto listReply = requests->getServersService.request();
        // Called before the first await, so the cookie work does not wait for the list reply. Both
        // are awaited before the rows are rebuilt.
        auto cookies = manageAssetsCloudfrontCookieLifecycle();
        const ApiResponse<GetServersResponse> reply = co_await std::move(listReply);
        co_await std::move(cookies);
        // If load 1 is still waiting when load 2 starts, the counter is 2 and the reply to load 1
        // is dropped, even when it arrives last.
        if (!self || load != m_listLoadCounter)
            co_return;
        QList<Server> next = reply.data.data.value_or(QList<Server>());
        // Signed URLs can differ between replies for the same picture. Keeping the held one while
        // it is valid leaves the row unchanged, so the view has no new source to load.
        if (!m_servers.isEmpty() && !next.isEmpty()) {
            const QDateTime at = now();
            for (Server &server : next) {
                const auto current = std::find_if(m_servers.cbegin(), m_servers.cend(),
                                                  [&](const Server &held) { return held.id == server.id; });
                if (current == m_servers.cend())
                    continue;
                const std::optional<QString> banner = resolveMediaUrl(current->bannerUrl, server.bannerUrl, at);
                if (banner != server.bannerUrl)
                    server.bannerUrl = banner;
            }
        }
        m_servers = std::move(next);
        // Has to come before rebuildServerRows, which reads the new counts from the tracker.
        if (reply.data.mediaIds)
            m_tracker->updateServerMediaIds(*reply.data.mediaIds);
        for (const Server &server : std::as_const(m_servers))
            m_accentColours.insert(server.id, AppColours::fromHex(server.accentColour));
        rebuildServerRows();
        setServersLoading(false);
    } catch (...) {
        // A failed background refresh keeps the list on screen, and a superseded load leaves the
        // outcome to the newer one. Only a current foreground load empties the list.
        if (!self || isBackgroundRefresh || load != m_listLoadCounter)
            co_return;
        m_servers.clear();
        rebuildServerRows();
        setServersLoading(false);
    }
}

QCoro::Task<void> DashboardScreenState::getUserInfo()
{
    QPointer<DashboardScreenState> self(this);
    const auto requests = m_requests;
    std::optional<UserInfo> loaded;
    try {
        // On failure loaded stays empty: the user and avatar held so far remain, and only the
        // loading flag is cleared.
        loaded = (co_await requests->getUserInfoService.request()).data.data;
    } catch (...) {
    }
    if (!self)
        co_return;
    if (loaded) {
        // Must come before the next line, which reads the picture key through m_user.
        setUser(loaded);
        setAvatarSource(resolveMediaUrl(m_avatarSource, profilePictureUrlFromS3Key(m_user->profilePictureThumbnailS3Key), now()));
    }
    setUserLoading(false);
    if (loaded)
        UnhandledTask::start(loadSeenMedia(loaded->id));
}

QCoro::Task<void> DashboardScreenState::loadSeenMedia(QString userId)
{
    // getUserInfo can run many times, but the seen media is loaded just once; the flag covers the
    // time while the first load is still running.
    if (m_tracker->isLoaded() || m_seenMediaLoading)
        co_return;
    QPointer<DashboardScreenState> self(this);
    m_seenMediaLoading = true;
    const auto tracker = m_tracker;
    co_await tracker->load(userId);
    if (!self)
        co_return;
    m_seenMediaLoading = false;
    // Both models show marks that come from the tracker, so both are rebuilt once it knows what
    // has been seen.
    rebuildServerRows();
    m_selected->rebuildMediaRows();
}

void DashboardScreenState::refreshUserInfo()
{
    if (m_started)
        UnhandledTask::start(getUserInfo());
}

void DashboardScreenState::updateUserProfilePicture(const QString &source)
{
    setAvatarSource(source.isEmpty() ? std::nullopt : std::optional<QString>(source));
}

// Chooses between the held source and the one just received. The held one is kept if both name the
// same resource and its signature is still good, or if nothing was received and it is a local file
// that exists.
std::optional<QString> DashboardScreenState::resolveMediaUrl(const std::optional<QString> &current,
                                                             const std::optional<QString> &incoming, const QDateTime &nowUtc)
{
    if (!isBlank(incoming)) {
        if (isBlank(current))
            return incoming;
        // a.jpg?x=1 and a.jpg?x=2 share the base a.jpg, so the held one stays until it expires;
        // b.jpg replaces it at once.
        if (getBaseUrl(*current) == getBaseUrl(*incoming) && !isSignedUrlExpired(*current, nowUtc))
            return current;
        return incoming;
    }
    if (!current)
        return std::nullopt;
    // With nothing received, a held web address is dropped. Only a local path, such as a picture
    // just chosen on this machine, may stay.
    if (current->startsWith(QLatin1String("http://")) || current->startsWith(QLatin1String("https://")))
        return std::nullopt;
    return QFileInfo::exists(*current) ? current : std::nullopt;
}

bool DashboardScreenState::isSignedUrlExpired(const QString &url, const QDateTime &nowUtc)
{
    const QUrl parsed(url, QUrl::StrictMode);
    // Counting an unreadable URL as expired makes resolveMediaUrl take the received one.
    if (!parsed.isValid())
        return true;
    const QUrlQuery query(parsed);
    // A URL without the parameter is unsigned here and does not expire.
    if (!query.hasQueryItem(QStringLiteral("Expires")))
        return false;
    bool ok = false;
    // Expires is in seconds, the clock in milliseconds. With Expires=1000, a time of 939,999 ms
    // gives 999,999 < 1,000,000 and the URL is live; at 940,000 ms it counts as expired.
    const qint64 expires = query.queryItemValue(QStringLiteral("Expires")).toLongLong(&ok);
    if (!ok)
        return true;
    // 60 s or less to live counts as expired.
    return nowUtc.toMSecsSinceEpoch() + 60'000 >= expires * 1000;
}

// Cuts at the first question mark, so signature parameters play no part in the comparison.
QString DashboardScreenState::getBaseUrl(const QString &url)
{
    const qsizetype query = url.indexOf(u'?');
    return query < 0 ? url : url.left(query);
}

// --- selection and tabs ---

void DashboardScreenState::tapServer(const QString &serverId)
{
    // A tap on the selected server deselects it, whereas selectServer with the same id keeps the
    // selection and fetches its data again.
    setSelectedServer(selectedServerId() == serverId ? std::nullopt : std::optional<QString>(serverId));
}

void DashboardScreenState::selectServer(const QString &serverId)
{
    setSelectedServer(serverId.isEmpty() ? std::nullopt : std::optional<QString>(serverId));
}

void DashboardScreenState::setSelectedServer(const std::optional<QString> &id)
{
    // Worked out before select() changes the answer; the signal and the fetch below both need it.
    const bool changed = id != selectedServerId();
    if (changed) {
        m_tracker->clearNew();
        // The default tab applies only when coming from no selection; a switch from one server to
        // another keeps the current tab.
        if (!selectedServerId() && id)
            m_selected->setTab(m_tracker->defaultTab(*id).value_or(ServerMediaTab::videos));
    }
    // The selection has to be in place before the rebuilds, which read it for the selected flag
    // and the media rows. The signal follows, so its handlers see finished models.
    m_selected->select(id);
    rebuildServerRows();
    m_selected->rebuildMediaRows();
    if (changed)
        emit selectedServerIdChanged();
    // Cancels the renewal of the previous server. The lifecycle started below arms a new one, and
    // with no selection none is left pending.
    m_serverCookieTimer.reset();
    if (!id)
        return;
    UnhandledTask::start(m_selected->fetchSelectedServerData(changed));
    UnhandledTask::start(manageCloudfrontCookieLifecycle(*id));
}

void DashboardScreenState::changeTab(int index)
{
    const std::optional<ServerMediaTab> tab = ServerMediaTab::fromIndex(index);
    if (!tab)
        return;
    const std::optional<QString> id = selectedServerId();
    // Tapping the current tab is normally ignored, but goes through when the tracker holds new
    // items for it, so that they get fetched.
    const bool hasNew = id && m_tracker->newCounts(*id).contains(*tab);
    if (*tab == m_selected->tab() && !hasNew)
        return;
    // Marks are cleared only on a real change of tab; fetching new items into the current tab
    // keeps them.
    if (*tab != m_selected->tab())
        m_tracker->clearNew();
    m_selected->setTab(*tab);
    rebuildServerRows();
    m_selected->rebuildMediaRows();
    if (id)
        UnhandledTask::start(m_selected->fetchSelectedServerData());
}

QVariantList DashboardScreenState::defaultTabMenuRows(int index) const
{
    const std::optional<ServerMediaTab> tab = ServerMediaTab::fromIndex(index);
    const std::optional<QString> id = selectedServerId();
    if (!id || !tab)
        return {};
    // Without a stored choice videos is the default, the same fallback as in setSelectedServer.
    // The current default gets a disabled row, since choosing it again would change nothing.
    if (*tab == m_tracker->defaultTab(*id).value_or(ServerMediaTab::videos)) {
        return {QVariantMap{{QStringLiteral("label"), QStringLiteral("Current Default Tab")},
                            {QStringLiteral("iconPath"), QStringLiteral("assets/icons/checkmark.svg")},
                            {QStringLiteral("iconColour"), QColor::fromRgba(0xFF146919)},
                            {QStringLiteral("enabled"), false}}};
    }
    return {QVariantMap{{QStringLiteral("label"), QStringLiteral("Make Default Tab")},
                        {QStringLiteral("iconPath"), QString()},
                        {QStringLiteral("iconColour"), QColor()},
                        {QStringLiteral("enabled"), true}}};
}

void DashboardScreenState::makeDefaultTab(int index)
{
    const std::optional<ServerMediaTab> tab = ServerMediaTab::fromIndex(index);
    const std::optional<QString> id = selectedServerId();
    if (!id || !tab)
        return;
    // The open tab does not move; setSelectedServer reads the choice the next time a server is
    // opened from no selection.
    m_tracker->setDefaultTab(*id, *tab);
}

QStringList DashboardScreenState::serverBannerMenuActions(const QString &serverId) const
{
    const auto server = std::find_if(m_servers.cbegin(), m_servers.cend(), [&](const Server &s) { return s.id == serverId; });
    if (server == m_servers.cend())
        return {};
    // The creator counts as an admin even when missing from the admins list. So a creator gets
    // settings and delete, another admin settings and leave, a plain member only leave. While no
    // user is loaded, leave is the only entry.
    const bool creator = m_user && server->creator == m_user->id;
    const bool admin = creator || (m_user && server->admins.contains(m_user->id));
    QStringList actions;
    if (admin)
        actions.append(QStringLiteral("settings"));
    actions.append(creator ? QStringLiteral("delete") : QStringLiteral("leave"));
    return actions;
}

void DashboardScreenState::runServerBannerMenuAction(const QString &serverId, const QString &action)
{
    // Looked up again, because the server may have left the list since the menu was built.
    const auto server = std::find_if(m_servers.cbegin(), m_servers.cend(), [&](const Server &s) { return s.id == serverId; });
    if (server == m_servers.cend())
        return;
    const QPointer<DashboardScreenState> self(this);
    if (action == QLatin1String("settings")) {
        if (selectedServerId() == serverId) {
            openServerSettings();
            return;
        }
        // Settings belong to the title of the selected server, so another server has to be
        // selected first.
        setSelectedServer(serverId);
        // The title of the newly selected server exists after the next frame.
        if (QQuickWindow *shown = window())
            connect(shown, &QQuickWindow::frameSwapped, this, &DashboardScreenState::openServerSettings, Qt::SingleShotConnection);
        else
            openServerSettings();
    } else if (action == QLatin1String("delete")) {
        showGlobalConfirmationDialog(
            this,
            [self, serverId]() -> QCoro::Task<void> {
                if (self)
                    co_await self->deleteServer(serverId);
            },
            QStringLiteral("Are you sure you want to delete "), QStringLiteral("This action cannot be undone."), server->serverName,
            QStringLiteral("?"));
    } else if (action == QLatin1String("leave")) {
        showGlobalConfirmationDialog(
            this,
            [self, serverId]() -> QCoro::Task<void> {
                if (self)
                    co_await self->leaveServer(serverId);
            },
            QStringLiteral("Are you sure you want to leave "), std::nullopt, server->serverName, QStringLiteral("?"));
    }
}

void DashboardScreenState::openServerSettings()
{
    // Does nothing while no title is on screen.
    if (ServerTitleState *title = m_serverTitleKey->currentState())
        title->openServerSettings(this);
}

// --- the selected server's data ---

void DashboardScreenState::refreshSelectedServerData() { UnhandledTask::start(m_selected->fetchSelectedServerData()); }

// Brings the viewer's own entry in the admins list in line with the role just loaded, and takes
// over a newer banner. Other admins are not touched.
void DashboardScreenState::applyViewerMembership(const QString &serverId, bool isAdmin, const std::optional<QString> &bannerUrl)
{
    if (!m_user)
        return;
    const QString userId = m_user->id;
    const auto server = std::find_if(m_servers.begin(), m_servers.end(), [&](const Server &s) { return s.id == serverId; });
    if (server == m_servers.end())
        return;
    const bool has = server->admins.contains(userId);
    const std::optional<QString> banner = resolveMediaUrl(server->bannerUrl, bannerUrl, now());
    QStringList admins = server->admins;
    if (isAdmin && !has)
        admins.append(userId);
    else if (!isAdmin && has)
        admins.removeAll(userId);
    // Skips the rebuild when the loaded data matches what is already held.
    if (admins == server->admins && banner == server->bannerUrl)
        return;
    Server copy = *server;
    copy.admins = admins;
    copy.bannerUrl = banner;
    *server = std::move(copy);
    rebuildServerRows();
}

void DashboardScreenState::onWindowFocus()
{
    // No refresh before a first load has started, during a foreground load, or less than 60 s
    // after the last start: 59,999 ms returns here, 60,000 ms refreshes.
    if (m_serversLoading || !m_lastListLoad || m_lastListLoad->msecsTo(now()) < std::chrono::milliseconds(focusRefreshAfter).count())
        return;
    UnhandledTask::start(getServers(true));
}

// --- upload completion and storage ---

void DashboardScreenState::mediaUploaded(const QString &serverId, const QString &mediaContext, const QString &mediaId)
{
    if (const std::optional<ServerMediaTab> tab = ServerMediaTab::fromMediaContext(mediaContext))
        uploadCompleted(serverId, *tab, mediaId);
}

void DashboardScreenState::uploadCompleted(const QString &serverId, ServerMediaTab tab, const QString &mediaId)
{
    // An upload that ends after the user has moved to another server must not change the tab
    // there.
    if (selectedServerId() != serverId)
        return;
    if (tab != m_selected->tab())
        m_tracker->clearNew();
    m_selected->setTab(tab);
    rebuildServerRows();
    m_selected->rebuildMediaRows();
    UnhandledTask::start(m_selected->fetchSelectedServerData());
    // Audio uploads are not polled for a thumbnail; the other tabs are.
    if (tab != ServerMediaTab::audio)
        UnhandledTask::start(m_selected->pollMediaThumbnail(serverId, tab, mediaId));
}

void DashboardScreenState::storageChanged(const QString &serverId)
{
    UnhandledTask::start(m_selected->refreshServerStorage(serverId));
}

// --- server actions used by the views below ---

void DashboardScreenState::showNotification(const QString &message, NotificationType::Value type)
{
    m_notificationMessage = message;
    m_notificationType = type;
    emit notificationChanged();
    QPointer<DashboardScreenState> self(this);
    // Replacing the slot cancels the older timer. With messages at 0 s and 4 s, the second stays
    // until 9 s instead of being cleared at 5 s.
    m_notificationTimer = callAfter(notificationLifetime, [self] {
        if (self)
            self->clearNotification();
    });
}

void DashboardScreenState::clearNotification()
{
    // Avoids a change signal when there is no message to remove.
    if (!m_notificationMessage)
        return;
    m_notificationMessage.reset();
    emit notificationChanged();
}

void DashboardScreenState::showAddServerMenu()
{
    if (m_addServerMenuOpen)
        return;
    // Set before menus are dismissed and the dialog is opened, so a call that comes back in during
    // those steps returns at the check above.
    m_addServerMenuOpen = true;
    OpenMenus::dismissAll();
    m_newServerName->setText(QString());
    m_inviteCode->setText(QString());
    m_notificationTimer.reset();
    clearNotification();
    emit addServerMenuOpenChanged();
    QPointer<DashboardScreenState> self(this);
    // If the dialog does not open, its close callback cannot be relied on, so the open state is
    // undone directly.
    if (!AddServerDialog::open(this, [self] {
            if (self)
                self->addServerMenuClosed();
        }))
        addServerMenuClosed();
}

void DashboardScreenState::addServerMenuClosed()
{
    // The flag falls before the signal, so a handler can open the menu again.
    m_addServerMenuOpen = false;
    m_notificationTimer.reset();
    // The dialog's message goes with it, so the dashboard's own slot does not show it after.
    clearNotification();
    emit addServerMenuOpenChanged();
}

QCoro::Task<void> DashboardScreenState::createServer(QPointer<AddServerDialog> dialog)
{
    co_await addServer(false, std::move(dialog));
}

QCoro::Task<void> DashboardScreenState::joinServer(QPointer<AddServerDialog> dialog)
{
    co_await addServer(true, std::move(dialog));
}

// Creates a server from the typed name or joins one by invite code; both share the busy flag, the
// error message and the reload.
QCoro::Task<void> DashboardScreenState::addServer(bool join, QPointer<AddServerDialog> dialog)
{
    QPointer<DashboardScreenState> self(this);
    const auto requests = m_requests;
    // Read before the first await, so later edits to the field do not affect this request.
    const QString text = join ? m_inviteCode->text() : m_newServerName->text();
    // A pointer to member picks the busy setter once, so the same flag that is raised here is
    // lowered on failure.
    const auto setBusy = join ? &AddServerDialog::setJoining : &AddServerDialog::setCreating;
    if (dialog)
        (dialog->*setBusy)(true);
    std::exception_ptr error;
    try {
        if (join)
            co_await requests->joinServerService.request(text);
        else
            co_await requests->createServerService.request(text);
    } catch (...) {
        // Kept for later, since the checks on the state and the dialog come first.
        error = std::current_exception();
    }
    if (!self)
        co_return;
    if (error) {
        // A dialog closed meanwhile takes no message.
        if (!dialog)
            co_return;
        (dialog->*setBusy)(false);
        showNotification(failureMessage(error), NotificationType::Error);
        co_return;
    }
    if (dialog)
        dialog->close();
    // Runs even if the dialog was closed meanwhile, because the membership already exists on the
    // service.
    UnhandledTask::start(getServers());
}

// A failure is reported and then thrown again, so an awaiting caller gets an exception and not
// false.
QCoro::Task<bool> DashboardScreenState::leaveServer(QString serverId, Notify reportFailure)
{
    const auto requests = m_requests;
    // Named, not a temporary: g++ 12 destroys a lambda temporary converted to a coroutine's
    // parameter inside co_await twice, freeing its captures twice.
    std::function<QCoro::Task<void>()> request = [requests, serverId]() -> QCoro::Task<void> {
        co_await requests->leaveServerService.request(serverId);
    };
    co_return co_await endMembership(std::move(request), QStringLiteral("Left server successfully."), true,
                                     std::move(reportFailure));
}

// Unlike leaveServer, a failure is reported and comes back as false, without an exception.
QCoro::Task<bool> DashboardScreenState::deleteServer(QString serverId, Notify reportFailure)
{
    const auto requests = m_requests;
    // A named variable for the same reason as in leaveServer.
    std::function<QCoro::Task<void>()> request = [requests, serverId]() -> QCoro::Task<void> {
        co_await requests->deleteServerService.request(serverId);
    };
    co_return co_await endMembership(std::move(request), QStringLiteral("Server deleted successfully."), false,
                                     std::move(reportFailure));
}

// The common end of leaving and deleting: runs the request, reports the outcome, then clears the
// selection and reloads the list.
QCoro::Task<bool> DashboardScreenState::endMembership(std::function<QCoro::Task<void>()> request, QString success,
                                                      bool raiseFailure, Notify reportFailure)
{
    QPointer<DashboardScreenState> self(this);
    std::exception_ptr error;
    try {
        co_await request();
    } catch (...) {
        error = std::current_exception();
    }
    // With the state gone there is nothing to update or show; the result still tells the caller
    // whether the request worked.
    if (!self)
        co_return !error;
    if (error) {
        // A caller that passes its own reporter shows the error itself; otherwise it goes to the
        // dashboard's notification.
        if (reportFailure)
            reportFailure(failureMessage(error), NotificationType::Error);
        else
            showNotification(failureMessage(error), NotificationType::Error);
        if (raiseFailure)
            std::rethrow_exception(error);
        co_return false;
    }
    showNotification(success, NotificationType::Success);
    // The members stay with the state that slides out; the next selection replaces them.
    m_selected->select(std::nullopt);
    // Rebuilt after the selection is cleared and before the signal, as in setSelectedServer.
    rebuildServerRows();
    m_selected->rebuildMediaRows();
    emit selectedServerIdChanged();
    // m_servers still holds the server at this point; the reload brings the list without it.
    UnhandledTask::start(getServers());
    co_return true;
}

QCoro::Task<void> DashboardScreenState::updateServerName(QString serverId, Rebuild rebuildDialog,
                                                          std::function<void(bool)> setSaving, Notify notify,
                                                          QPointer<QObject> dialog)
{
    QPointer<DashboardScreenState> self(this);
    const auto requests = m_requests;
    // The callbacks act on the dialog, so they are used only while it exists; the request is sent
    // either way.
    if (dialog)
        rebuildDialog([&] { setSaving(true); });
    std::exception_ptr error;
    try {
        co_await requests->updateServerNameService.request(serverId, m_serverName->text());
    } catch (...) {
        error = std::current_exception();
    }
    if (!self)
        co_return;
    // Checked again, because the dialog may have closed during the request. Saving ends before the
    // message is shown, on success and on failure.
    if (dialog) {
        rebuildDialog([&] { setSaving(false); });
        if (error)
            notify(failureMessage(error), NotificationType::Error);
        else
            notify(QStringLiteral("Server name updated successfully."), NotificationType::Success);
    }
    // The name changed on the service whether or not the dialog is still there to say so.
    if (!error)
        UnhandledTask::start(getServers());
}

void DashboardScreenState::syncServerName(const QString &serverId, const QString &name)
{
    // Changes only the local record and sends nothing. An unknown id leaves the list as it is, and
    // the rebuild then finds no differences.
    for (Server &server : m_servers) {
        if (server.id == serverId) {
            Server copy = server;
            copy.serverName = name;
            server = std::move(copy);
        }
    }
    rebuildServerRows();
}

void DashboardScreenState::updateServerAccentColour(const QString &serverId, const QString &hex)
{
    // The map must change along with the record: rebuildServerRows prefers the map, so a new hex
    // in the record alone would leave the old colour on the row.
    m_accentColours.insert(serverId, AppColours::fromHex(hex));
    for (Server &server : m_servers) {
        if (server.id == serverId) {
            Server copy = server;
            copy.accentColour = hex;
            server = std::move(copy);
        }
    }
    rebuildServerRows();
}

void DashboardScreenState::updateServerBanner(const QString &serverId, const std::optional<QString> &source)
{
    for (Server &server : m_servers) {
        if (server.id == serverId) {
            Server copy = server;
            copy.bannerUrl = source;
            server = std::move(copy);
        }
    }
    rebuildServerRows();
    // After a removal the list is loaded again. The held banner is now null, so resolveMediaUrl
    // takes whatever the service returns for it.
    if (!source)
        UnhandledTask::start(getServers());
}
