#include "server_media_grid_model.h"

#include <algorithm>

#include "features/dashboard/screens/dashboard_requests.h"
#include "features/dashboard/utils/new_media/new_media_labels.h"
#include "features/dashboard/widgets/server_content/media/maximized/show_maximized_media_view.h"
#include "features/dashboard/widgets/server_content/media/utils/media_grid_layout.h"
#include "shared/utils/app_formatters.h"
#include "shared/utils/changed_rows.h"
#include "shared/utils/profile_picture_urls.h"
#include "shared/utils/unhandled_task.h"
#include "shared/widgets/global_confirmation_dialog.h"

Q_LOGGING_CATEGORY(lcMediaGrid, "corvalen.mediagrid")

namespace {

std::optional<QString> nonEmpty(const QString &text) { return text.isEmpty() ? std::nullopt : std::optional<QString>(text); }

std::optional<QString> textOf(const QVariant &value)
{
    return value.isValid() && !value.isNull() ? nonEmpty(value.toString()) : std::nullopt;
}

ServerMember memberFromMap(const QVariantMap &map)
{
    ServerMember member;
    member.memberId = map.value(QStringLiteral("memberId")).toString();
    member.username = map.value(QStringLiteral("username")).toString();
    member.identifier = map.value(QStringLiteral("identifier")).toString();
    member.profilePictureThumbnailS3Key = textOf(map.value(QStringLiteral("profilePictureThumbnailS3Key")));
    member.isAdmin = map.value(QStringLiteral("isAdmin")).toBool();
    const QDateTime joined = map.value(QStringLiteral("joinDate")).toDateTime();
    if (const auto date = DateTime::fromMicrosecondsSinceEpoch(joined.toMSecsSinceEpoch() * 1000, true))
        member.joinDate = *date;
    return member;
}

QCoro::Task<void> nothingToDo() { co_return; }

} // namespace

ServerMediaGridModel::ServerMediaGridModel(QObject *parent) : QAbstractListModel(parent) {}

int ServerMediaGridModel::rowCount(const QModelIndex &parent) const { return parent.isValid() ? 0 : int(m_items.size()); }

QVariant ServerMediaGridModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= m_items.size())
        return {};
    const ServerMediaItem &item = m_items[index.row()];
    switch (role) {
    case MediaIdRole: return item.id;
    case TitleRole: return item.title;
    case IsNewRole: return isNew(item.id);
    case UploaderNameRole: return uploaderOf(item).username;
    case UploaderAvatarUrlRole: {
        const ServerMember uploader = uploaderOf(item);
        return memberProfilePictureUrl(currentUserId(), nonEmpty(m_currentUserAvatar), uploader.memberId,
                                       uploader.profilePictureThumbnailS3Key)
            .value_or(QString());
    }
    case FooterRole: return formatViewsFooter(countsOf(item).views, item.uploadDate.toQDateTime());
    case CommentsTextRole: return AppFormatters::formatCount(item.comments.count);
    case LikesTextRole: return AppFormatters::formatCount(countsOf(item).likes);
    case LikedRole: {
        const std::optional<QString> user = currentUserId();
        return user && countsOf(item).likesFrom.contains(*user);
    }
    case LikeBusyRole: return m_likesInFlight.contains(item.id);
    case ThumbnailUrlRole: return profilePictureUrlFromS3Key(item.thumbnailS3Key).value_or(QString());
    case DurationTextRole: return formatDurationBadge(item.duration);
    default: return {};
    }
}

QHash<int, QByteArray> ServerMediaGridModel::roleNames() const
{
    return {{MediaIdRole, "mediaId"},
            {TitleRole, "title"},
            {IsNewRole, "isNew"},
            {UploaderNameRole, "uploaderName"},
            {UploaderAvatarUrlRole, "uploaderAvatarUrl"},
            {FooterRole, "footer"},
            {CommentsTextRole, "commentsText"},
            {LikesTextRole, "likesText"},
            {LikedRole, "liked"},
            {LikeBusyRole, "likeBusy"},
            {ThumbnailUrlRole, "thumbnailUrl"},
            {DurationTextRole, "durationText"}};
}

// --- inputs ---

void ServerMediaGridModel::setDashboard(DashboardScreenState *dashboard)
{
    if (m_dashboard == dashboard)
        return;
    m_dashboard = dashboard;
    emit inputsChanged();
}

void ServerMediaGridModel::setMediaData(MediaListModel *source)
{
    if (m_source == source)
        return;
    if (m_source)
        disconnect(m_source, nullptr, this, nullptr);
    m_source = source;
    if (source) {
        // A reset carries a record of other items; a change in place keeps what cards changed.
        connect(source, &QAbstractItemModel::modelReset, this, [this] {
            dropOverrides();
            reload();
        });
        connect(source, &QAbstractItemModel::dataChanged, this, [this] { reload(); });
        connect(source, &QAbstractItemModel::rowsInserted, this, [this] { reload(); });
        connect(source, &QAbstractItemModel::rowsRemoved, this, [this] { reload(); });
    }
    dropOverrides();
    reload();
    emit inputsChanged();
}

void ServerMediaGridModel::setServerId(const QString &id)
{
    if (m_serverId == id)
        return;
    m_serverId = id;
    emit inputsChanged();
}

void ServerMediaGridModel::setCurrentUser(const QVariantMap &user)
{
    if (m_currentUser == user)
        return;
    m_currentUser = user;
    reload(CardInputs::Changed);
    emit inputsChanged();
}

void ServerMediaGridModel::setCurrentUserAvatar(const QString &source)
{
    if (m_currentUserAvatar == source)
        return;
    m_currentUserAvatar = source;
    reload(CardInputs::Changed);
    emit inputsChanged();
}

void ServerMediaGridModel::setMembers(const QVariantList &members)
{
    if (m_memberMaps == members)
        return;
    m_memberMaps = members;
    m_members.clear();
    for (const QVariant &member : members)
        m_members.append(memberFromMap(member.toMap()));
    reload(CardInputs::Changed);
    emit inputsChanged();
}

void ServerMediaGridModel::setMediaCookieHeader(const QString &header)
{
    if (m_mediaCookieHeader == header)
        return;
    m_mediaCookieHeader = header;
    emit inputsChanged();
}

void ServerMediaGridModel::setAssetsCookieHeader(const QString &header)
{
    if (m_assetsCookieHeader == header)
        return;
    m_assetsCookieHeader = header;
    emit inputsChanged();
}

void ServerMediaGridModel::setMediaTab(int tab)
{
    const std::optional<ServerMediaTab> value = ServerMediaTab::fromIndex(tab);
    if (!value || *value == m_tab)
        return;
    m_tab = *value;
    emit inputsChanged();
}

QColor ServerMediaGridModel::newColour() const { return newMediaColour(m_tab); }

QString ServerMediaGridModel::emptyMediaMessage() const
{
    switch (m_tab.value()) {
    case ServerMediaTab::videos: return QStringLiteral("There are no videos in this server.");
    case ServerMediaTab::images: return QStringLiteral("There are no images in this server.");
    case ServerMediaTab::audio: break;
    }
    return QStringLiteral("There are no audio files in this server.");
}

QString ServerMediaGridModel::emptyMediaIcon() const
{
    switch (m_tab.value()) {
    case ServerMediaTab::videos: return QStringLiteral("assets/icons/video.svg");
    case ServerMediaTab::images: return QStringLiteral("assets/icons/image.svg");
    case ServerMediaTab::audio: break;
    }
    return QStringLiteral("assets/icons/audio.svg");
}

// --- rows ---

void ServerMediaGridModel::reload(CardInputs inputs)
{
    QList<ServerMediaItem> items;
    QHash<QString, bool> marks;
    if (m_source) {
        items.reserve(m_source->rows().size());
        for (const MediaListModel::Row &row : m_source->rows()) {
            items.append(row.item);
            marks.insert(row.item.id, row.isNew);
        }
    }
    std::stable_sort(items.begin(), items.end(), [](const ServerMediaItem &a, const ServerMediaItem &b) {
        return a.uploadDate.microsecondsSinceEpoch() > b.uploadDate.microsecondsSinceEpoch();
    });
    bool sameIds = items.size() == m_items.size();
    for (qsizetype i = 0; sameIds && i < items.size(); ++i)
        sameIds = items[i].id == m_items[i].id;
    if (!sameIds) {
        beginResetModel();
        m_items = std::move(items);
        m_newMarks = std::move(marks);
        endResetModel();
        emit countChanged();
        return;
    }
    replaceChangedRows(
        *this, int(items.size()),
        [&](int i) {
            return inputs == CardInputs::Changed || !(items[i] == m_items[i])
                   || marks.value(items[i].id) != m_newMarks.value(items[i].id);
        },
        [&] {
            m_items = std::move(items);
            m_newMarks = std::move(marks);
        });
}

void ServerMediaGridModel::dropOverrides()
{
    m_overrides.clear();
    m_likesInFlight.clear();
    ++m_generation;
}

void ServerMediaGridModel::rowChanged(const QString &mediaId)
{
    const int row = rowOf(mediaId);
    if (row >= 0)
        emit dataChanged(index(row), index(row));
}

int ServerMediaGridModel::rowOf(const QString &mediaId) const
{
    for (qsizetype i = 0; i < m_items.size(); ++i) {
        if (m_items[i].id == mediaId)
            return int(i);
    }
    return -1;
}

const ServerMediaItem *ServerMediaGridModel::itemOf(const QString &mediaId) const
{
    const int row = rowOf(mediaId);
    return row >= 0 ? &m_items[row] : nullptr;
}

bool ServerMediaGridModel::isNew(const QString &mediaId) const { return m_newMarks.value(mediaId); }

std::optional<QString> ServerMediaGridModel::currentUserId() const { return textOf(m_currentUser.value(QStringLiteral("id"))); }

ServerMember ServerMediaGridModel::uploaderOf(const ServerMediaItem &item) const
{
    const auto member = std::find_if(m_members.cbegin(), m_members.cend(),
                                     [&](const ServerMember &m) { return m.memberId == item.createdBy; });
    if (member != m_members.cend())
        return *member;
    ServerMember placeholder;
    placeholder.memberId = item.createdBy;
    placeholder.username = QStringLiteral("Unknown");
    placeholder.identifier = QStringLiteral("0000");
    placeholder.joinDate = DateTime::currentLocal();
    return placeholder;
}

ServerMediaGridModel::Override ServerMediaGridModel::countsOf(const ServerMediaItem &item) const
{
    if (const auto found = m_overrides.constFind(item.id); found != m_overrides.cend())
        return *found;
    return {item.likes.count, item.likes.from, item.views.count};
}

std::optional<ServerMediaGridModel::Override> ServerMediaGridModel::overrideOf(const QString &mediaId) const
{
    if (const auto found = m_overrides.constFind(mediaId); found != m_overrides.cend())
        return *found;
    return std::nullopt;
}

void ServerMediaGridModel::applyLike(Override &counts, const QString &userId, bool like)
{
    if (like) {
        counts.likes += 1;
        counts.likesFrom.append(userId);
        return;
    }
    counts.likes = std::clamp<qint64>(counts.likes - 1, 0, 999999999);
    counts.likesFrom.removeOne(userId);
}

// --- actions ---

bool ServerMediaGridModel::toggleLike(const QString &mediaId)
{
    const std::optional<QString> user = currentUserId();
    const ServerMediaItem *item = itemOf(mediaId);
    if (!user || !item || m_likesInFlight.contains(mediaId))
        return false;
    Override counts = countsOf(*item);
    const bool wasLiked = counts.likesFrom.contains(*user);
    if (!wasLiked && isNew(mediaId) && m_dashboard)
        m_dashboard->dismissNew(mediaId);
    applyLike(counts, *user, !wasLiked);
    m_overrides.insert(mediaId, counts);
    m_likesInFlight.insert(mediaId);
    rowChanged(mediaId);
    UnhandledTask::start(sendLike(mediaId, wasLiked, m_generation));
    return true;
}

QCoro::Task<void> ServerMediaGridModel::sendLike(QString mediaId, bool unlike, quint64 generation)
{
    QPointer<ServerMediaGridModel> self(this);
    const std::shared_ptr<const DashboardRequests> requests = m_dashboard ? m_dashboard->sharedRequests() : nullptr;
    const QString serverId = m_serverId;
    const std::optional<QString> user = currentUserId();
    bool succeeded = false;
    if (requests) {
        try {
            const int status = unlike ? (co_await requests->removeServerMediaLikeService.request(mediaId, serverId)).statusCode
                                      : (co_await requests->addServerMediaLikeService.request(mediaId, serverId)).statusCode;
            succeeded = status >= 200 && status <= 299;
        } catch (...) {
        }
    }
    // The override is undone whether or not a card still shows it; a newer record is left alone.
    if (!self || self->m_generation != generation)
        co_return;
    if (!succeeded && user) {
        if (auto found = self->m_overrides.find(mediaId); found != self->m_overrides.end())
            applyLike(*found, *user, unlike);
    }
    self->m_likesInFlight.remove(mediaId);
    self->rowChanged(mediaId);
}

void ServerMediaGridModel::open(const QString &mediaId, QQuickItem *context)
{
    const ServerMediaItem *item = itemOf(mediaId);
    if (!item)
        return;
    const ServerMediaItem opened = *item;
    if (isNew(mediaId) && m_dashboard)
        m_dashboard->dismissNew(mediaId);
    QPointer<DashboardScreenState> dashboard = m_dashboard;
    showMaximizedMediaView(context, {m_serverId, opened, uploaderOf(opened), m_tab, nonEmpty(m_mediaCookieHeader),
                                     nonEmpty(m_assetsCookieHeader), currentUserId(), nonEmpty(m_currentUserAvatar), m_members,
                                     dashboard ? dashboard->sharedRequests() : nullptr,
                                     [dashboard] {
                                         if (dashboard)
                                             UnhandledTask::start(dashboard->fetchSelectedServerData(false));
                                     }});
    emit mediaOpened(mediaId);
}

bool ServerMediaGridModel::canDeleteMedia(const QString &mediaId) const
{
    const std::optional<QString> user = currentUserId();
    const ServerMediaItem *item = itemOf(mediaId);
    if (!user || !item)
        return false;
    if (item->createdBy == *user)
        return true;
    const auto member = std::find_if(m_members.cbegin(), m_members.cend(), [&](const ServerMember &m) { return m.memberId == *user; });
    return member != m_members.cend() && member->isAdmin;
}

void ServerMediaGridModel::confirmDelete(const QString &mediaId, QQuickItem *context)
{
    QPointer<ServerMediaGridModel> self(this);
    GlobalConfirmationDialog::open(
        context,
        [self, mediaId]() { return self ? self->deleteMedia(mediaId) : nothingToDo(); },
        {QStringLiteral("Are you sure you want to delete this media?"), QStringLiteral("This action cannot be undone."), {}, {}});
}

QCoro::Task<void> ServerMediaGridModel::deleteMedia(QString mediaId)
{
    // Nothing of this model is touched after the request: the refresh goes to the dashboard.
    QPointer<DashboardScreenState> dashboard = m_dashboard;
    const std::shared_ptr<const DashboardRequests> requests = dashboard ? dashboard->sharedRequests() : nullptr;
    if (!requests)
        co_return;
    const QString serverId = m_serverId;
    try {
        const int status = (co_await requests->deleteServerMediaService.request(mediaId, serverId)).statusCode;
        if (status == 200 && dashboard)
            UnhandledTask::start(dashboard->fetchSelectedServerData(false));
    } catch (...) {
        qCDebug(lcMediaGrid).noquote() << QStringLiteral("Failed to delete media: ") + UnhandledTask::describe(std::current_exception());
    }
}
