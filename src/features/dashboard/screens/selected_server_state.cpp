/*
 * Holds what the views show of one server and runs the coroutines that load it. The setters
 * compare before and after and emit only for a visible difference, and those that feed a derived
 * flag recompute it. A load takes a number from a counter before it suspends and compares it on
 * return, so a late reply cannot overwrite a newer one. Since the state can be destroyed while a
 * coroutine waits, each one keeps a QPointer to it and its own reference to the services, and
 * tests the pointer before it touches a member again.
 */
#include "features/dashboard/screens/selected_server_state.h"

#include <QPointer>
#include <algorithm>

#include "features/dashboard/screens/dashboard_requests.h"
#include "features/dashboard/screens/dashboard_screen_state.h"
#include "features/dashboard/utils/new_media/new_media_tracker.h"
#include "shared/utils/sleep_for.h"
#include "shared/utils/unhandled_task.h"

namespace {

using namespace std::chrono_literals;

// The wait comes before each attempt, so the first request goes out after about 1 s and the fourth
// after at least 4 s.
constexpr auto thumbnailAttempts = 4;
constexpr auto thumbnailAttemptWait = 1s;
// Together at most 20 * 500 ms, about 10 s of waiting for the tab's media to be there.
constexpr auto tabMediaTries = 20;
constexpr auto tabMediaWait = 500ms;

bool isBlank(const std::optional<QString> &text) { return !text || text->trimmed().isEmpty(); }

// Two absent records are the same, an absent and a present one are not.
bool sameStorage(const std::optional<GetServerStorageData> &a, const std::optional<GetServerStorageData> &b)
{
    if (!a || !b)
        return a.has_value() == b.has_value();
    return a->capacityBytes == b->capacityBytes && a->occupiedBytes == b->occupiedBytes && a->reservedBytes == b->reservedBytes
           && a->reservedCount == b->reservedCount && a->videosBytes == b->videosBytes && a->imagesBytes == b->imagesBytes
           && a->audioBytes == b->audioBytes && a->videosCount == b->videosCount && a->imagesCount == b->imagesCount
           && a->audioCount == b->audioCount;
}

} // namespace

// Both models are children of this object and are freed with it; they are filled anew but not
// replaced, as their properties are CONSTANT.
SelectedServerState::SelectedServerState(std::shared_ptr<NewMediaTracker> tracker, QObject *parent)
    : QObject(parent), m_tracker(std::move(tracker)), m_mediaModel(new MediaListModel(this)),
      m_memberModel(new MemberListModel(this))
{
}

SelectedServerState::~SelectedServerState() = default;

QString SelectedServerState::serverName() const
{
    return m_record ? m_record->serverName : QStringLiteral("Unknown Server");
}

QString SelectedServerState::accentColour() const { return m_record ? m_record->accentColour : QStringLiteral("#FFFFFF"); }

const QList<ServerMember> &SelectedServerState::memberList() const { return m_memberModel->members(); }

// --- set by the dashboard ---

void SelectedServerState::select(const std::optional<QString> &serverId)
{
    // The id is stored before the flag, so a handler of selectedChanged already reads the new id.
    // Selecting "a", deselecting and selecting "a" again emits serverIdChanged at most for the
    // first step, as the id is kept in between.
    if (serverId && *serverId != m_serverId) {
        m_serverId = *serverId;
        emit serverIdChanged();
    }
    if (serverId.has_value() != m_selected) {
        m_selected = serverId.has_value();
        emit selectedChanged();
    }
}

void SelectedServerState::setTab(ServerMediaTab tab)
{
    if (tab == m_tab)
        return;
    m_tab = tab;
    emit tabChanged();
}

void SelectedServerState::setRecord(const std::optional<Server> &server)
{
    if (server == m_record)
        return;
    // The values are taken through the getters, fallbacks included, before the record is replaced.
    // A first record whose name is "Unknown Server" therefore emits no serverNameChanged.
    const QString name = serverName();
    const QString creator = creatorId();
    const QString banner = bannerUrl();
    const QString accent = accentColour();
    m_record = server;
    if (serverName() != name)
        emit serverNameChanged();
    if (creatorId() != creator)
        emit creatorIdChanged();
    if (bannerUrl() != banner)
        emit bannerUrlChanged();
    if (accentColour() != accent)
        emit accentColourChanged();
}

void SelectedServerState::setCookieHeader(const std::optional<QString> &header)
{
    if (header == m_cookieHeader)
        return;
    // An absent and an empty header read the same, so a change between them is stored without a
    // signal.
    const QString before = cookieHeader();
    m_cookieHeader = header;
    if (cookieHeader() != before)
        emit cookieHeaderChanged();
}

void SelectedServerState::setCurrentUserId(const std::optional<QString> &userId)
{
    if (userId == m_currentUserId)
        return;
    m_currentUserId = userId;
    emit currentUserIdChanged();
    updateCurrentUserIsAdmin();
}

void SelectedServerState::updateCurrentUserIsAdmin()
{
    // The flag depends on the user id and on the members, so the setters of both come through
    // here, in whichever order they are called.
    const ServerMember *own = m_currentUserId ? m_memberModel->find(*m_currentUserId) : nullptr;
    const bool admin = own && own->isAdmin;
    if (admin == m_currentUserIsAdmin)
        return;
    m_currentUserIsAdmin = admin;
    emit currentUserIsAdminChanged();
}

void SelectedServerState::setTabMedia(std::optional<GetServerMediaData> media)
{
    const bool had = hasTabMedia();
    const int count = mediaCount();
    m_tabMedia = std::move(media);
    // The rows are rebuilt before the signals, so that a handler finds the model in step with the
    // new media.
    rebuildMediaRows();
    if (hasTabMedia() != had)
        emit hasTabMediaChanged();
    if (mediaCount() != count)
        emit mediaCountChanged();
}

void SelectedServerState::setMediaLoading(bool loading)
{
    if (loading == m_mediaLoading)
        return;
    m_mediaLoading = loading;
    emit mediaLoadingChanged();
    updateSidebarLoading();
}

void SelectedServerState::setMembers(QList<ServerMember> members)
{
    m_memberModel->setMembers(std::move(members));
    updateSidebarLoading();
    updateCurrentUserIsAdmin();
}

void SelectedServerState::setStorage(const std::optional<GetServerStorageData> &storage)
{
    if (sameStorage(storage, m_storage))
        return;
    m_storage = storage;
    emit storageChanged();
    updateSidebarLoading();
}

void SelectedServerState::updateSidebarLoading()
{
    // Each of the three inputs has a setter that calls this. When a server with members and
    // storage is cleared for a load, the flag stays false after setMediaLoading(true) and
    // setMembers({}), and turns true only with setStorage(std::nullopt).
    const bool loading = m_mediaLoading && m_memberModel->members().isEmpty() && !m_storage;
    if (loading == m_sidebarLoading)
        return;
    m_sidebarLoading = loading;
    emit sidebarLoadingChanged();
}

void SelectedServerState::rebuildMediaRows()
{
    QList<MediaListModel::Row> rows;
    if (m_tabMedia) {
        // While deselected the kept rows carry no new marks.
        const MediaIdSet fresh = m_selected ? m_tracker->newOnLoad(m_serverId, m_tab) : MediaIdSet();
        rows.reserve(m_tabMedia->media.size());
        for (const ServerMediaItem &item : m_tabMedia->media)
            rows.append({item, fresh.contains(item.id)});
    }
    m_mediaModel->setRows(std::move(rows));
}

// --- new marks ---

bool SelectedServerState::isNewMedia(const QString &mediaId) const
{
    return m_selected && m_tracker->newOnLoad(m_serverId, m_tab).contains(mediaId);
}

void SelectedServerState::dismissNew(const QString &mediaId)
{
    if (!m_selected)
        return;
    m_tracker->dismissNew(m_serverId, m_tab, mediaId);
    // The mark is copied into each row, so the rows must be built again after the tracker has
    // changed.
    rebuildMediaRows();
    emit newMarksChanged();
}

// --- loads ---

bool SelectedServerState::isStaleDashboardRequest(quint64 counter, const QString &serverId) const
{
    // The counter catches a later load of the same server, for instance for another tab; the id
    // catches a deselection or a switch that has not started a load yet.
    return m_dashboardRequestCounter != counter || selectedId() != serverId;
}

QCoro::Task<void> SelectedServerState::fetchSelectedServerData(bool clearData)
{
    if (!m_selected || !m_requests)
        co_return;
    QPointer<SelectedServerState> self(this);
    // The id and the tab are copied because the members may change during the wait, and the reply
    // belongs to the values it was asked with.
    const QString serverId = m_serverId;
    const ServerMediaTab tab = m_tab;
    const quint64 request = ++m_dashboardRequestCounter;
    // A load also takes a storage number. If a refresh holds 5, this load takes 6 and the
    // refresh's reply is dropped; if another refresh then takes 7, this load still applies its
    // media and members but leaves the storage to that refresh.
    const quint64 storageRequest = ++m_storageRequestCounter;
    setMediaLoading(true);
    setTabMedia(std::nullopt);
    if (clearData) {
        setMembers({});
        setStorage(std::nullopt);
        setCookieHeader(std::nullopt);
    }

    const auto requests = m_requests;
    std::optional<GetServerDashboardResponse> reply;
    try {
        reply = (co_await requests->getServerDashboardService.request(serverId, tab.mediaContext())).data;
    } catch (...) {
    }
    // The pointer must be tested first, as the stale check reads members.
    if (!self || isStaleDashboardRequest(request, serverId))
        co_return;
    // A failed request shows no members and no media, rather than those of an earlier load; the
    // cookie is left as it is.
    if (!reply) {
        setMembers({});
        if (m_storageRequestCounter == storageRequest)
            setStorage(std::nullopt);
        setTabMedia(std::nullopt);
        setMediaLoading(false);
        co_return;
    }

    if (reply->mediaData) {
        QStringList ids;
        MediaIdSet own;
        for (const ServerMediaItem &item : reply->mediaData->media) {
            ids.append(item.id);
            if (m_currentUserId && item.createdBy == *m_currentUserId)
                own.insert(item.id);
        }
        // Must come before setTabMedia, which reads the tracker's marks while it builds the rows.
        // The ids of the user's own uploads are passed apart from the full list.
        m_tracker->markTabLoaded(serverId, tab, ids, own);
    }
    setMembers(reply->membersData ? reply->membersData->members : QList<ServerMember>());
    if (m_storageRequestCounter == storageRequest)
        setStorage(reply->storageData);
    setTabMedia(reply->mediaData);
    // Cleared after the data is set, so no handler sees a finished load with its media still
    // missing.
    setMediaLoading(false);
    if (reply->mediaData)
        emit newMarksChanged();
    if (m_currentUserId) {
        if (const ServerMember *viewer = m_memberModel->find(*m_currentUserId))
            emit viewerMembershipLoaded(serverId, viewer->isAdmin, reply->bannerUrl);
    }
}

// The id is taken by value because the coroutine compares it after the wait, when a caller's
// string could be gone.
QCoro::Task<void> SelectedServerState::refreshServerStorage(QString serverId)
{
    if (selectedId() != serverId || !m_requests)
        co_return;
    QPointer<SelectedServerState> self(this);
    const quint64 storageRequest = ++m_storageRequestCounter;
    const auto requests = m_requests;
    try {
        const auto reply = co_await requests->getServerStorageService.request(serverId);
        if (!self)
            co_return;
        // A reply without storage data keeps the figures already shown.
        if (m_storageRequestCounter == storageRequest && selectedId() == serverId && reply.data.storageData)
            setStorage(reply.data.storageData);
    } catch (...) {
        // Uses no member, as the state may be gone when the request fails.
        qCDebug(lcDashboard).noquote() << QStringLiteral("Failed to refresh server storage: ")
                + UnhandledTask::describe(std::current_exception());
    }
}

QCoro::Task<void> SelectedServerState::pollMediaThumbnail(QString serverId, ServerMediaTab tab, QString mediaId)
{
    QPointer<SelectedServerState> self(this);
    const auto requests = m_requests;
    if (!requests)
        co_return;
    for (int attempt = 0; attempt < thumbnailAttempts; ++attempt) {
        co_await sleepFor(this, thumbnailAttemptWait);
        if (!self)
            co_return;
        std::optional<QString> key;
        try {
            // A failed request or a missing item leaves the key empty and uses up one attempt.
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
        // A load drops the tab's media until its reply arrives, so a key found meanwhile has to
        // wait for the list. Leaving the server or the tab ends the wait, and the check at the top
        // also covers a state destroyed during the sleep.
        for (int tries = 0; tries < tabMediaTries; ++tries) {
            if (!self || selectedId() != serverId || m_tab != tab)
                co_return;
            if (!m_tabMedia) {
                co_await sleepFor(this, tabMediaWait);
                continue;
            }
            // The item is changed in a copy and handed to setTabMedia, so that the rows are
            // rebuilt with it; an item no longer in the list changes nothing.
            QList<ServerMediaItem> list = m_tabMedia->media;
            const auto item = std::find_if(list.begin(), list.end(), [&](const ServerMediaItem &m) { return m.id == mediaId; });
            if (item != list.end()) {
                *item = item->withThumbnailS3Key(key);
                setTabMedia(GetServerMediaData{std::move(list), m_tabMedia->count, m_tabMedia->mediaContext});
            }
            co_return;
        }
        co_return;
    }
}
