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

constexpr auto focusRefreshAfter = 60s;
constexpr auto thumbnailAttempts = 4;
constexpr auto thumbnailAttemptWait = 1s;
constexpr auto tabMediaTries = 20;
constexpr auto tabMediaWait = 500ms;
constexpr auto notificationLifetime = 5s;

bool isBlank(const std::optional<QString> &text) { return !text || text->trimmed().isEmpty(); }

QString failureMessage(const std::exception_ptr &error)
{
    try {
        std::rethrow_exception(error);
    } catch (const HttpError &httpError) {
        if (httpError.response())
            return AuthFormRules::failureText(httpError);
    } catch (...) {
    }
    return QStringLiteral("An unexpected error occurred.");
}

QVariant optionalText(const std::optional<QString> &text) { return text ? QVariant(*text) : QVariant(); }

QVariant optionalDate(const std::optional<DateTime> &date) { return date ? QVariant(date->toQDateTime()) : QVariant(); }

} // namespace

DashboardScreenState::DashboardScreenState(QQuickItem *parent) : DashboardScreenState(SecureStorage::instance(), parent) {}

DashboardScreenState::DashboardScreenState(SecureStorage &store, QQuickItem *parent)
    : QQuickItem(parent), m_store(store),
      // Deleted from the event loop: its last owner may let go inside the tracker's own signal.
      m_tracker(new NewMediaTracker(std::make_shared<FileSeenMediaStorage>()), [](NewMediaTracker *tracker) { tracker->deleteLater(); }),
      m_serverModel(new ServerListModel(this)), m_mediaModel(new MediaListModel(this)),
      m_newServerName(new TextController(this)), m_inviteCode(new TextController(this)),
      m_serverName(new TextController(this)), m_serverTitleKey(new ServerTitleKey(this))
{
}

DashboardScreenState::~DashboardScreenState()
{
    disconnect(m_firstFrame);
    DashboardScreen::isVisibleNotifier().setValue(false);
    disconnect(m_windowFocus);
    m_notificationTimer.reset();
    m_serverCookieTimer.reset();
    m_assetsCookieTimer.reset();
    // The tracker stays until its last write has reached the file.
    UnhandledTask::start([](std::shared_ptr<NewMediaTracker> tracker) -> QCoro::Task<void> {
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
    if (change != ItemSceneChange || !value.window || m_firstFrame)
        return;
    m_firstFrame = connect(value.window, &QQuickWindow::frameSwapped, this, [this] {
        disconnect(m_firstFrame);
        DashboardScreen::isVisibleNotifier().setValue(true);
    }, Qt::QueuedConnection);
}

void DashboardScreenState::start()
{
    if (m_started)
        return;
    m_started = true;
    CustomTitleBar::instance().setAddServerHandler(this, &DashboardScreenState::showAddServerMenu);
    m_windowFocus = connect(&WindowManager::instance(), &WindowManager::focused, this, &DashboardScreenState::onWindowFocus);
    m_requests = std::make_shared<DashboardRequests>();
    UnhandledTask::start(getServers());
    UnhandledTask::start(getUserInfo());
}

const DashboardRequests &DashboardScreenState::requests() const { return *m_requests; }

void DashboardScreenState::SlotDeleter::operator()(ClockTimer *timer) const
{
    // The call may end its own slot, so the timer goes from the event loop.
    timer->stop();
    timer->deleteLater();
}

DashboardScreenState::Slot DashboardScreenState::callAfter(std::chrono::milliseconds delay, std::function<void()> fn)
{
    Slot timer(new ClockTimer);
    timer->setSingleShot(true);
    QObject::connect(timer.get(), &ClockTimer::timeout, timer.get(), std::move(fn));
    // Whole days of delay are as good as never within a run; ClockTimer takes an int.
    timer->start(std::min<std::chrono::milliseconds>(std::max<std::chrono::milliseconds>(delay, std::chrono::milliseconds(0)),
                                                     std::chrono::milliseconds(std::numeric_limits<int>::max())));
    return timer;
}

// --- what QML reads ---

QVariantList DashboardScreenState::members() const
{
    QVariantList list;
    for (const ServerMember &member : m_members) {
        list.append(QVariantMap{{QStringLiteral("memberId"), member.memberId},
                                {QStringLiteral("username"), member.username},
                                {QStringLiteral("identifier"), member.identifier},
                                {QStringLiteral("profilePictureThumbnailS3Key"), optionalText(member.profilePictureThumbnailS3Key)},
                                {QStringLiteral("isAdmin"), member.isAdmin},
                                {QStringLiteral("joinDate"), member.joinDate.toQDateTime()}});
    }
    return list;
}

QVariantMap DashboardScreenState::storage() const
{
    if (!m_storage)
        return {};
    const GetServerStorageData &s = *m_storage;
    return {{QStringLiteral("capacityBytes"), s.capacityBytes}, {QStringLiteral("occupiedBytes"), s.occupiedBytes},
            {QStringLiteral("reservedBytes"), s.reservedBytes}, {QStringLiteral("reservedCount"), s.reservedCount},
            {QStringLiteral("videosBytes"), s.videosBytes},     {QStringLiteral("imagesBytes"), s.imagesBytes},
            {QStringLiteral("audioBytes"), s.audioBytes},       {QStringLiteral("videosCount"), s.videosCount},
            {QStringLiteral("imagesCount"), s.imagesCount},     {QStringLiteral("audioCount"), s.audioCount}};
}

QVariantMap DashboardScreenState::user() const
{
    if (!m_user)
        return {};
    const UserInfo &u = *m_user;
    return {{QStringLiteral("id"), u.id},
            {QStringLiteral("email"), u.email},
            {QStringLiteral("username"), u.username},
            {QStringLiteral("identifier"), u.identifier},
            {QStringLiteral("profilePictureThumbnailS3Key"), optionalText(u.profilePictureThumbnailS3Key)},
            {QStringLiteral("creationDate"), u.creationDate.toQDateTime()},
            {QStringLiteral("usernameUpdatedAt"), optionalDate(u.usernameUpdatedAt)},
            {QStringLiteral("identifierUpdatedAt"), optionalDate(u.identifierUpdatedAt)},
            {QStringLiteral("videosUploaded"), u.videosUploaded},
            {QStringLiteral("imagesUploaded"), u.imagesUploaded},
            {QStringLiteral("audioUploaded"), u.audioUploaded}};
}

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

bool DashboardScreenState::isNewMedia(const QString &mediaId) const
{
    return m_selectedId && m_tracker->newOnLoad(*m_selectedId, m_selectedTab).contains(mediaId);
}

void DashboardScreenState::dismissNew(const QString &mediaId)
{
    if (!m_selectedId)
        return;
    m_tracker->dismissNew(*m_selectedId, m_selectedTab, mediaId);
    rebuild();
}

// --- rebuild ---

void DashboardScreenState::rebuild()
{
    rebuildServerRows();
    rebuildMediaRows();
    emit changed();
}

void DashboardScreenState::rebuildServerRows()
{
    QList<ServerListModel::Row> rows;
    rows.reserve(m_servers.size());
    for (const Server &server : m_servers)
        rows.append({server, m_accentColours.value(server.id, AppColours::fromHex(server.accentColour)),
                     m_selectedId == server.id, newMediaCounts(server.id)});
    m_serverModel->setRows(std::move(rows));
}

void DashboardScreenState::rebuildMediaRows()
{
    QList<MediaListModel::Row> rows;
    if (m_tabMedia) {
        const MediaIdSet fresh = m_selectedId ? m_tracker->newOnLoad(*m_selectedId, m_selectedTab) : MediaIdSet();
        rows.reserve(m_tabMedia->media.size());
        for (const ServerMediaItem &item : m_tabMedia->media)
            rows.append({item, fresh.contains(item.id)});
    }
    m_mediaModel->setRows(std::move(rows));
}

// --- the server list and the user ---

QCoro::Task<void> DashboardScreenState::getServers(bool isBackgroundRefresh)
{
    QPointer<DashboardScreenState> self(this);
    m_lastListLoad = now();
    // Overlapping loads: only the one started last may set the list.
    const quint64 load = ++m_listLoadCounter;
    const auto requests = m_requests;
    try {
        auto listReply = requests->getServersService.request();
        auto cookies = manageAssetsCloudfrontCookieLifecycle();
        const ApiResponse<GetServersResponse> reply = co_await std::move(listReply);
        co_await std::move(cookies);
        if (!self || load != m_listLoadCounter)
            co_return;
        QList<Server> next = reply.data.data.value_or(QList<Server>());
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
        if (reply.data.mediaIds)
            m_tracker->updateServerMediaIds(*reply.data.mediaIds);
        for (const Server &server : std::as_const(m_servers))
            m_accentColours.insert(server.id, AppColours::fromHex(server.accentColour));
        m_serversLoading = false;
        rebuild();
    } catch (...) {
        if (!self || isBackgroundRefresh || load != m_listLoadCounter)
            co_return;
        m_servers.clear();
        m_serversLoading = false;
        rebuild();
    }
}

QCoro::Task<void> DashboardScreenState::getUserInfo()
{
    QPointer<DashboardScreenState> self(this);
    const auto requests = m_requests;
    std::optional<UserInfo> loaded;
    try {
        loaded = (co_await requests->getUserInfoService.request()).data.data;
    } catch (...) {
    }
    if (!self)
        co_return;
    m_userLoading = false;
    if (loaded) {
        m_user = loaded;
        m_avatarSource = resolveMediaUrl(m_avatarSource, profilePictureUrlFromS3Key(m_user->profilePictureThumbnailS3Key), now());
    }
    rebuild();
    if (loaded)
        UnhandledTask::start(loadSeenMedia(loaded->id));
}

QCoro::Task<void> DashboardScreenState::loadSeenMedia(QString userId)
{
    if (m_tracker->isLoaded() || m_seenMediaLoading)
        co_return;
    QPointer<DashboardScreenState> self(this);
    m_seenMediaLoading = true;
    const auto tracker = m_tracker;
    co_await tracker->load(userId);
    if (!self)
        co_return;
    m_seenMediaLoading = false;
    rebuild();
}

void DashboardScreenState::refreshUserInfo()
{
    if (m_started)
        UnhandledTask::start(getUserInfo());
}

void DashboardScreenState::updateUserProfilePicture(const QString &source)
{
    m_avatarSource = source.isEmpty() ? std::nullopt : std::optional<QString>(source);
    rebuild();
}

std::optional<QString> DashboardScreenState::resolveMediaUrl(const std::optional<QString> &current,
                                                             const std::optional<QString> &incoming, const QDateTime &nowUtc)
{
    if (!isBlank(incoming)) {
        if (isBlank(current))
            return incoming;
        if (baseUrl(*current) == baseUrl(*incoming) && !isSignedUrlExpired(*current, nowUtc))
            return current;
        return incoming;
    }
    if (!current)
        return std::nullopt;
    if (current->startsWith(QLatin1String("http://")) || current->startsWith(QLatin1String("https://")))
        return std::nullopt;
    return QFileInfo::exists(*current) ? current : std::nullopt;
}

bool DashboardScreenState::isSignedUrlExpired(const QString &url, const QDateTime &nowUtc)
{
    const QUrl parsed(url, QUrl::StrictMode);
    if (!parsed.isValid())
        return true;
    const QUrlQuery query(parsed);
    if (!query.hasQueryItem(QStringLiteral("Expires")))
        return false;
    bool ok = false;
    const qint64 expires = query.queryItemValue(QStringLiteral("Expires")).toLongLong(&ok);
    if (!ok)
        return true;
    // 60 s or less to live counts as expired.
    return nowUtc.toMSecsSinceEpoch() + 60'000 >= expires * 1000;
}

QString DashboardScreenState::baseUrl(const QString &url)
{
    const qsizetype query = url.indexOf(u'?');
    return query < 0 ? url : url.left(query);
}

// --- selection and tabs ---

void DashboardScreenState::tapServer(const QString &serverId)
{
    setSelectedServer(m_selectedId == serverId ? std::nullopt : std::optional<QString>(serverId));
}

void DashboardScreenState::selectServer(const QString &serverId)
{
    setSelectedServer(serverId.isEmpty() ? std::nullopt : std::optional<QString>(serverId));
}

void DashboardScreenState::setSelectedServer(const std::optional<QString> &id)
{
    const bool changed = id != m_selectedId;
    if (changed) {
        m_tracker->clearNew();
        if (!m_selectedId && id)
            m_selectedTab = m_tracker->defaultTab(*id).value_or(ServerMediaTab::videos);
    }
    m_selectedId = id;
    rebuild();
    m_serverCookieTimer.reset();
    if (!m_selectedId)
        return;
    UnhandledTask::start(fetchSelectedServerData(changed));
    UnhandledTask::start(manageCloudfrontCookieLifecycle(*m_selectedId));
}

void DashboardScreenState::changeTab(int index)
{
    const std::optional<ServerMediaTab> tab = ServerMediaTab::fromIndex(index);
    if (!tab)
        return;
    const bool hasNew = m_selectedId && m_tracker->newCounts(*m_selectedId).contains(*tab);
    if (*tab == m_selectedTab && !hasNew)
        return;
    if (*tab != m_selectedTab)
        m_tracker->clearNew();
    m_selectedTab = *tab;
    rebuild();
    if (m_selectedId)
        UnhandledTask::start(fetchSelectedServerData());
}

QVariantList DashboardScreenState::defaultTabMenuRows(int index) const
{
    const std::optional<ServerMediaTab> tab = ServerMediaTab::fromIndex(index);
    if (!m_selectedId || !tab)
        return {};
    if (*tab == m_tracker->defaultTab(*m_selectedId).value_or(ServerMediaTab::videos)) {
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
    if (!m_selectedId || !tab)
        return;
    m_tracker->setDefaultTab(*m_selectedId, *tab);
    emit changed();
}

QStringList DashboardScreenState::serverBannerMenuActions(const QString &serverId) const
{
    const auto server = std::find_if(m_servers.cbegin(), m_servers.cend(), [&](const Server &s) { return s.id == serverId; });
    if (server == m_servers.cend())
        return {};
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
    const auto server = std::find_if(m_servers.cbegin(), m_servers.cend(), [&](const Server &s) { return s.id == serverId; });
    if (server == m_servers.cend())
        return;
    const QPointer<DashboardScreenState> self(this);
    if (action == QLatin1String("settings")) {
        if (m_selectedId == serverId) {
            openServerSettings();
            return;
        }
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
    if (ServerTitleState *title = m_serverTitleKey->currentState())
        title->openServerSettings(this);
}

// --- the selected server's data ---

void DashboardScreenState::refreshSelectedServerData() { UnhandledTask::start(fetchSelectedServerData()); }

bool DashboardScreenState::isStaleDashboardRequest(quint64 counter, const QString &serverId) const
{
    return m_dashboardRequestCounter != counter || m_selectedId != serverId;
}

QCoro::Task<void> DashboardScreenState::fetchSelectedServerData(bool clearData)
{
    if (!m_selectedId)
        co_return;
    QPointer<DashboardScreenState> self(this);
    const QString serverId = *m_selectedId;
    const ServerMediaTab tab = m_selectedTab;
    const quint64 request = ++m_dashboardRequestCounter;
    const quint64 storageRequest = ++m_storageRequestCounter;
    m_mediaLoading = true;
    m_tabMedia.reset();
    if (clearData) {
        m_members.clear();
        m_storage.reset();
        m_serverCookieHeader.reset();
    }
    rebuild();

    const auto requests = m_requests;
    std::optional<GetServerDashboardResponse> reply;
    try {
        reply = (co_await requests->getServerDashboardService.request(serverId, tab.mediaContext())).data;
    } catch (...) {
    }
    if (!self || isStaleDashboardRequest(request, serverId))
        co_return;
    if (!reply) {
        m_members.clear();
        if (m_storageRequestCounter == storageRequest)
            m_storage.reset();
        m_tabMedia.reset();
        m_mediaLoading = false;
        rebuild();
        co_return;
    }

    m_members = reply->membersData ? reply->membersData->members : QList<ServerMember>();
    if (m_storageRequestCounter == storageRequest)
        m_storage = reply->storageData;
    m_tabMedia = reply->mediaData;
    m_mediaLoading = false;
    if (m_tabMedia) {
        QStringList ids;
        MediaIdSet own;
        for (const ServerMediaItem &item : m_tabMedia->media) {
            ids.append(item.id);
            if (m_user && item.createdBy == m_user->id)
                own.insert(item.id);
        }
        m_tracker->markTabLoaded(serverId, tab, ids, own);
    }
    if (m_user) {
        const QString userId = m_user->id;
        const auto member = std::find_if(m_members.cbegin(), m_members.cend(),
                                         [&](const ServerMember &m) { return m.memberId == userId; });
        const auto server = std::find_if(m_servers.begin(), m_servers.end(), [&](const Server &s) { return s.id == serverId; });
        if (member != m_members.cend() && server != m_servers.end()) {
            const bool has = server->admins.contains(userId);
            const std::optional<QString> banner = resolveMediaUrl(server->bannerUrl, reply->bannerUrl, now());
            QStringList admins = server->admins;
            if (member->isAdmin && !has)
                admins.append(userId);
            else if (!member->isAdmin && has)
                admins.removeAll(userId);
            if (admins != server->admins || banner != server->bannerUrl) {
                Server copy = *server;
                copy.admins = admins;
                copy.bannerUrl = banner;
                *server = std::move(copy);
            }
        }
    }
    rebuild();
}

void DashboardScreenState::onWindowFocus()
{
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
    if (m_selectedId != serverId)
        return;
    if (tab != m_selectedTab)
        m_tracker->clearNew();
    m_selectedTab = tab;
    rebuild();
    UnhandledTask::start(fetchSelectedServerData());
    if (tab != ServerMediaTab::audio)
        UnhandledTask::start(pollMediaThumbnail(serverId, tab, mediaId));
}

QCoro::Task<void> DashboardScreenState::pollMediaThumbnail(QString serverId, ServerMediaTab tab, QString mediaId)
{
    QPointer<DashboardScreenState> self(this);
    const auto requests = m_requests;
    for (int attempt = 0; attempt < thumbnailAttempts; ++attempt) {
        co_await sleepFor(this, thumbnailAttemptWait);
        if (!self)
            co_return;
        std::optional<QString> key;
        try {
            const auto reply = co_await requests->getSingleServerMediaService.request(mediaId, serverId);
            if (reply.data.media)
                key = reply.data.media->thumbnailS3Key;
        } catch (...) {
        }
        // The next sleep is the state's own, so it must still be there.
        if (!self)
            co_return;
        if (isBlank(key))
            continue;
        for (int tries = 0; tries < tabMediaTries; ++tries) {
            if (!self || m_selectedId != serverId || m_selectedTab != tab)
                co_return;
            if (!m_tabMedia) {
                co_await sleepFor(this, tabMediaWait);
                continue;
            }
            QList<ServerMediaItem> list = m_tabMedia->media;
            const auto item = std::find_if(list.begin(), list.end(), [&](const ServerMediaItem &m) { return m.id == mediaId; });
            if (item != list.end()) {
                *item = item->withThumbnailS3Key(key);
                m_tabMedia = GetServerMediaData{std::move(list), m_tabMedia->count, m_tabMedia->mediaContext};
                rebuild();
            }
            co_return;
        }
        co_return;
    }
}

void DashboardScreenState::storageChanged(const QString &serverId) { UnhandledTask::start(refreshServerStorage(serverId)); }

QCoro::Task<void> DashboardScreenState::refreshServerStorage(QString serverId)
{
    if (m_selectedId != serverId)
        co_return;
    QPointer<DashboardScreenState> self(this);
    const quint64 storageRequest = ++m_storageRequestCounter;
    const auto requests = m_requests;
    try {
        const auto reply = co_await requests->getServerStorageService.request(serverId);
        if (!self)
            co_return;
        if (m_storageRequestCounter == storageRequest && m_selectedId == serverId && reply.data.storageData) {
            m_storage = reply.data.storageData;
            rebuild();
        }
    } catch (...) {
        qCDebug(lcDashboard).noquote() << QStringLiteral("Failed to refresh server storage: ")
                + UnhandledTask::describe(std::current_exception());
    }
}

// --- server actions used by the views below ---

void DashboardScreenState::showNotification(const QString &message, NotificationType::Value type)
{
    m_notificationMessage = message;
    m_notificationType = type;
    rebuild();
    QPointer<DashboardScreenState> self(this);
    m_notificationTimer = callAfter(notificationLifetime, [self] {
        if (!self)
            return;
        self->m_notificationMessage.reset();
        self->rebuild();
    });
}

void DashboardScreenState::showAddServerMenu()
{
    if (m_addServerMenuOpen)
        return;
    m_addServerMenuOpen = true;
    OpenMenus::dismissAll();
    m_newServerName->setText(QString());
    m_inviteCode->setText(QString());
    m_notificationMessage.reset();
    m_notificationTimer.reset();
    emit changed();
    QPointer<DashboardScreenState> self(this);
    if (!AddServerDialog::open(this, [self] {
            if (self)
                self->addServerMenuClosed();
        }))
        addServerMenuClosed();
}

void DashboardScreenState::addServerMenuClosed()
{
    m_addServerMenuOpen = false;
    m_notificationTimer.reset();
    // The dialog's message goes with it, so the dashboard's own slot does not show it after.
    m_notificationMessage.reset();
    emit changed();
}

QCoro::Task<void> DashboardScreenState::createServer(QPointer<AddServerDialog> dialog)
{
    co_await addServer(false, std::move(dialog));
}

QCoro::Task<void> DashboardScreenState::joinServer(QPointer<AddServerDialog> dialog)
{
    co_await addServer(true, std::move(dialog));
}

QCoro::Task<void> DashboardScreenState::addServer(bool join, QPointer<AddServerDialog> dialog)
{
    QPointer<DashboardScreenState> self(this);
    const auto requests = m_requests;
    const QString text = join ? m_inviteCode->text() : m_newServerName->text();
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
    UnhandledTask::start(getServers());
}

QCoro::Task<void> DashboardScreenState::leaveServer(QString serverId)
{
    const auto requests = m_requests;
    // Named, not a temporary: g++ 12 destroys a lambda temporary converted to a coroutine's
    // parameter inside co_await twice, freeing its captures twice.
    std::function<QCoro::Task<void>()> request = [requests, serverId]() -> QCoro::Task<void> {
        co_await requests->leaveServerService.request(serverId);
    };
    co_await endMembership(std::move(request), QStringLiteral("Left server successfully."), true);
}

QCoro::Task<void> DashboardScreenState::deleteServer(QString serverId)
{
    const auto requests = m_requests;
    std::function<QCoro::Task<void>()> request = [requests, serverId]() -> QCoro::Task<void> {
        co_await requests->deleteServerService.request(serverId);
    };
    co_await endMembership(std::move(request), QStringLiteral("Server deleted successfully."), false);
}

QCoro::Task<void> DashboardScreenState::endMembership(std::function<QCoro::Task<void>()> request, QString success,
                                                      bool raiseFailure)
{
    QPointer<DashboardScreenState> self(this);
    std::exception_ptr error;
    try {
        co_await request();
    } catch (...) {
        error = std::current_exception();
    }
    if (!self)
        co_return;
    if (error) {
        showNotification(failureMessage(error), NotificationType::Error);
        if (raiseFailure)
            std::rethrow_exception(error);
        co_return;
    }
    showNotification(success, NotificationType::Success);
    m_selectedId.reset();
    m_members.clear();
    rebuild();
    UnhandledTask::start(getServers());
}

QCoro::Task<void> DashboardScreenState::updateServerName(QString serverId, Rebuild rebuildDialog,
                                                          std::function<void(bool)> setSaving, Notify notify,
                                                          QPointer<QObject> dialog)
{
    QPointer<DashboardScreenState> self(this);
    const auto requests = m_requests;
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
    for (Server &server : m_servers) {
        if (server.id == serverId) {
            Server copy = server;
            copy.serverName = name;
            server = std::move(copy);
        }
    }
    rebuild();
}

void DashboardScreenState::updateServerAccentColour(const QString &serverId, const QString &hex)
{
    m_accentColours.insert(serverId, AppColours::fromHex(hex));
    for (Server &server : m_servers) {
        if (server.id == serverId) {
            Server copy = server;
            copy.accentColour = hex;
            server = std::move(copy);
        }
    }
    rebuild();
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
    rebuild();
    if (!source)
        UnhandledTask::start(getServers());
}
