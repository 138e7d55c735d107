/*
 * Turns the selected server's media into grid rows, newest first, and carries out the card actions
 * on them. Source changes go through reload(), which either resets the rows or reports just the
 * changed ones. Likes and views made here lie in m_overrides on top of the item's own counts until
 * dropOverrides() clears them and raises the generation number, which late replies compare before
 * writing. Actions copy what they need before awaiting a request, since model or server can go
 * away meanwhile. A delete removes no row itself but fetches the server's data again.
 */
#include "server_media_grid_model.h"

#include <QQmlEngine>

#include <algorithm>

#include "features/dashboard/screens/dashboard_requests.h"
#include "features/dashboard/utils/new_media/new_media_labels.h"
#include "features/dashboard/widgets/server_content/media/maximized/show_maximized_media_view.h"
#include "features/dashboard/widgets/server_content/media/utils/media_grid_layout.h"
#include "shared/services/app_hosts.h"
#include "shared/utils/app_formatters.h"
#include "shared/utils/changed_rows.h"
#include "shared/utils/profile_picture_urls.h"
#include "shared/utils/unhandled_task.h"
#include "shared/widgets/global_confirmation_dialog.h"

Q_LOGGING_CATEGORY(lcMediaGrid, "corvalen.mediagrid")

namespace {

std::optional<QString> nonEmpty(const QString &text) { return text.isEmpty() ? std::nullopt : std::optional<QString>(text); }

// A task that is finished at once, for callers that must return one when there is no work.
QCoro::Task<void> nothingToDo() { co_return; }

} // namespace

ServerMediaGridModel::ServerMediaGridModel(QObject *parent) : QAbstractListModel(parent) {}

// The list is flat, so a valid parent, which would be a row, has no children.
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
    // With nobody signed in this is false, whatever the like list holds.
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

void ServerMediaGridModel::setServer(SelectedServerState *server)
{
    if (m_server == server)
        return;
    // The signals come from three objects, the server and its two models, so each needs its own
    // disconnect; otherwise the old server would go on reloading this grid.
    if (m_server) {
        disconnect(m_server, nullptr, this, nullptr);
        disconnect(m_server->media(), nullptr, this, nullptr);
        disconnect(m_server->members(), nullptr, this, nullptr);
    }
    m_server = server;
    if (server) {
        MediaListModel *media = server->media();
        // A reset carries a record of other items; a change in place keeps what cards changed.
        connect(media, &QAbstractItemModel::modelReset, this, [this] {
            // The overrides go first, so that the rows built by reload() are read with the new
            // record's counts.
            dropOverrides();
            reload();
        });
        connect(media, &QAbstractItemModel::dataChanged, this, [this] { reload(); });
        connect(media, &QAbstractItemModel::rowsInserted, this, [this] { reload(); });
        connect(media, &QAbstractItemModel::rowsRemoved, this, [this] { reload(); });
        // reload() announces the count only when the ids differ, so it is emitted here as well for
        // a change that leaves the rows as they were.
        connect(server, &SelectedServerState::hasTabMediaChanged, this, [this] {
            dropOverrides();
            reload();
            emit countChanged();
        });
        MemberListModel *members = server->members();
        // Uploader names, avatars and the liked state are worked out from members and the current
        // user, not stored in the items. Comparing items would find no difference, so these inputs
        // mark every row as changed.
        connect(members, &QAbstractItemModel::modelReset, this, [this] { reload(CardInputs::Changed); });
        connect(members, &QAbstractItemModel::dataChanged, this, [this] { reload(CardInputs::Changed); });
        connect(server, &SelectedServerState::currentUserIdChanged, this, [this] { reload(CardInputs::Changed); });
        connect(server, &SelectedServerState::tabChanged, this, &ServerMediaGridModel::tabChanged);
    }
    // Runs for a null server too: reload() then finds no media and empties the grid.
    dropOverrides();
    reload(CardInputs::Changed);
    emit serverChanged();
    emit tabChanged();
    emit countChanged();
}

void ServerMediaGridModel::setCurrentUserAvatar(const QString &source)
{
    if (m_currentUserAvatar == source)
        return;
    m_currentUserAvatar = source;
    // The items are unchanged, but the avatar feeds the uploader picture, so the rows must be read
    // again.
    reload(CardInputs::Changed);
    emit currentUserAvatarChanged();
}

void ServerMediaGridModel::setAssetsCookieHeader(const QString &header)
{
    if (m_assetsCookieHeader == header)
        return;
    m_assetsCookieHeader = header;
    emit assetsCookieHeaderChanged();
}

QColor ServerMediaGridModel::newColour() const { return newMediaColour(tab()); }

QString ServerMediaGridModel::emptyMediaMessage() const
{
    switch (tab().value()) {
    case ServerMediaTab::videos: return QStringLiteral("There are no videos in this server.");
    case ServerMediaTab::images: return QStringLiteral("There are no images in this server.");
    // Audio leaves the switch, so its text is also the answer for a value that no case names.
    case ServerMediaTab::audio: break;
    }
    return QStringLiteral("There are no audio files in this server.");
}

QString ServerMediaGridModel::emptyMediaIcon() const
{
    switch (tab().value()) {
    case ServerMediaTab::videos: return QStringLiteral("assets/icons/video.svg");
    case ServerMediaTab::images: return QStringLiteral("assets/icons/image.svg");
    case ServerMediaTab::audio: break;
    }
    return QStringLiteral("assets/icons/audio.svg");
}

// --- rows ---

void ServerMediaGridModel::reload(CardInputs inputs)
{
    // The new rows are built beside m_items, so old and new can be compared before any view is
    // told. Without media the list stays empty.
    QList<ServerMediaItem> items;
    QHash<QString, bool> marks;
    if (hasMedia()) {
        items.reserve(m_server->media()->rows().size());
        for (const MediaListModel::Row &row : m_server->media()->rows()) {
            items.append(row.item);
            marks.insert(row.item.id, row.isNew);
        }
    }
    // Newest first. The sort is stable, so items with the same microsecond keep the source's
    // order.
    std::stable_sort(items.begin(), items.end(), [](const ServerMediaItem &a, const ServerMediaItem &b) {
        return a.uploadDate.microsecondsSinceEpoch() > b.uploadDate.microsecondsSinceEpoch();
    });
    // Ids are compared position by position. Going from [a, b] to [b, a] or [a, b, c] resets the
    // model, while a new title on b alone reports just row 1 and lets the view keep its cards and
    // scroll position.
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
    // The first callback reads old and new rows side by side, so all comparisons must be done
    // before the second one moves the new lists into place.
    replaceChangedRows(
        *this, int(items.size()),
        [&](int i) {
            // The new mark is not part of the item, so it needs its own comparison; an id missing
            // from the hash counts as not new.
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
    // Forgets all local changes to the counts, and the likes still being sent, so the items' own
    // figures show again.
    m_overrides.clear();
    m_likesInFlight.clear();
    // Replies and view callbacks started earlier carry the old number. A like sent at generation 4
    // that returns at 5 finds the mismatch and leaves the new record alone.
    ++m_generation;
    // Cards go in two steps: those retired by the previous drop are deleted now, while the current
    // ones are only retired and kept until the next drop. A delegate still bound to a card
    // therefore doesn't lose it in the middle of this change.
    for (const QPointer<ServerMediaAudioCardState> &card : std::as_const(m_retiredAudioCards)) {
        if (card)
            card->deleteLater();
    }
    m_retiredAudioCards.clear();
    for (ServerMediaAudioCardState *card : std::as_const(m_audioCards)) {
        card->retire();
        m_retiredAudioCards.append(card);
    }
    m_audioCards.clear();
}

// Returns the one state object of an audio item, made on first use and kept until dropOverrides(),
// so a delegate that is rebuilt while scrolling finds the same card. Null for an id without a row.
ServerMediaAudioCardState *ServerMediaGridModel::audioCard(const QString &mediaId)
{
    if (ServerMediaAudioCardState *card = m_audioCards.value(mediaId))
        return card;
    const ServerMediaItem *item = itemOf(mediaId);
    if (!item || !m_server)
        return nullptr;
    QPointer<ServerMediaGridModel> self(this);
    const quint64 generation = m_generation;
    ServerMediaAudioCardState::Inputs inputs;
    inputs.mediaUrl = QStringLiteral("https://") + AppHosts::cdn() + u'/' + item->s3Key;
    inputs.cookieHeader = nonEmpty(m_server->cookieHeader());
    // Widened before multiplying: a count of 3000000 gives 3000000000, which no longer fits 32
    // bits.
    inputs.duration = qint64(item->duration.count()) * 1000;
    inputs.serverId = m_server->serverId();
    inputs.mediaId = mediaId;
    inputs.recordViewService = m_server->requests() ? m_server->requests()->recordServerMediaViewService
                                                    : RecordServerMediaViewService(ApiRequestService());
    // A count that arrives for an older record changes nothing.
    inputs.onViewRecorded = [self, generation, mediaId] {
        if (self && self->m_generation == generation)
            self->handleViewIncrement(mediaId);
    };
    // No generation check here: the mark is looked up at the time of the call, so an item that is
    // gone or no longer new is left alone.
    inputs.onDismissNew = [self, mediaId] {
        if (self && self->m_server && self->isNew(mediaId))
            self->m_server->dismissNew(mediaId);
    };
    auto *card = new ServerMediaAudioCardState(std::move(inputs), this);
    // The card is handed to QML while m_audioCards keeps a plain pointer to it, so the engine's
    // garbage collector must not delete it.
    QQmlEngine::setObjectOwnership(card, QQmlEngine::CppOwnership);
    m_audioCards.insert(mediaId, card);
    return card;
}

void ServerMediaGridModel::handleViewIncrement(const QString &mediaId)
{
    const ServerMediaItem *item = itemOf(mediaId);
    if (!item)
        return;
    // Starts from the override if there is one, so views and likes made here add up: 41 views with
    // a local like become 42 with the like kept.
    Override counts = countsOf(*item);
    counts.views += 1;
    m_overrides.insert(mediaId, counts);
    rowChanged(mediaId);
}

void ServerMediaGridModel::rowChanged(const QString &mediaId)
{
    const int row = rowOf(mediaId);
    // No roles are named, which tells views to read all of them again.
    if (row >= 0)
        emit dataChanged(index(row), index(row));
}

// Actions pass ids rather than row numbers, because a reload can move the rows. Gives -1 for an id
// that is not listed.
int ServerMediaGridModel::rowOf(const QString &mediaId) const
{
    for (qsizetype i = 0; i < m_items.size(); ++i) {
        if (m_items[i].id == mediaId)
            return int(i);
    }
    return -1;
}

// The pointer leads into m_items and is good only until the next reload; copy the item before
// calling anything that may change the media.
const ServerMediaItem *ServerMediaGridModel::itemOf(const QString &mediaId) const
{
    const int row = rowOf(mediaId);
    return row >= 0 ? &m_items[row] : nullptr;
}

bool ServerMediaGridModel::isNew(const QString &mediaId) const { return m_newMarks.value(mediaId); }

std::optional<QString> ServerMediaGridModel::currentUserId() const
{
    return m_server ? nonEmpty(m_server->currentUserId()) : std::nullopt;
}

ServerMember ServerMediaGridModel::uploaderOf(const ServerMediaItem &item) const
{
    if (const ServerMember *member = m_server ? m_server->members()->find(item.createdBy) : nullptr)
        return *member;
    // An uploader who is not in the member list still yields a complete record with the real id,
    // so callers need no case for a missing member.
    ServerMember placeholder;
    placeholder.memberId = item.createdBy;
    placeholder.username = QStringLiteral("Unknown");
    placeholder.identifier = QStringLiteral("0000");
    placeholder.joinDate = DateTime::currentLocal();
    return placeholder;
}

ServerMediaGridModel::Override ServerMediaGridModel::countsOf(const ServerMediaItem &item) const
{
    // An override replaces likes, likers and views together. After a like, a newer view count
    // arriving through an in-place change stays hidden until the overrides are dropped.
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
    // Taking a like from a count of 0 gives -1, which the lower bound turns back into 0.
    counts.likes = std::clamp<qint64>(counts.likes - 1, 0, 999999999);
    counts.likesFrom.removeOne(userId);
}

// --- actions ---

bool ServerMediaGridModel::toggleLike(const QString &mediaId)
{
    const std::optional<QString> user = currentUserId();
    const ServerMediaItem *item = itemOf(mediaId);
    // One request per item at a time; a second toggle would otherwise be computed from a state the
    // API has not confirmed. False tells the caller that nothing was started.
    if (!user || !item || m_likesInFlight.contains(mediaId))
        return false;
    // Copied now, because dismissing the mark may reload the rows and leave `item` dangling.
    Override counts = countsOf(*item);
    const bool wasLiked = counts.likesFrom.contains(*user);
    // Liking counts as having seen the item; taking a like back leaves the mark alone.
    if (!wasLiked && isNew(mediaId))
        m_server->dismissNew(mediaId);
    applyLike(counts, *user, !wasLiked);
    // The card shows the result before the API answers: 5 likes become 6 at once, and 5 again if
    // the request fails. The in-flight entry is set before the row is reported, so the busy role
    // is right when it is read.
    m_overrides.insert(mediaId, counts);
    m_likesInFlight.insert(mediaId);
    rowChanged(mediaId);
    UnhandledTask::start(sendLike(mediaId, wasLiked, m_generation));
    return true;
}

// Settles the change toggleLike() has already shown: a 2xx status keeps it, anything else takes it
// back. The arguments are values because the caller's references may be gone when the coroutine
// resumes.
QCoro::Task<void> ServerMediaGridModel::sendLike(QString mediaId, bool unlike, quint64 generation)
{
    // Everything needed is read before the first await, after which `this` may be destroyed. The
    // shared pointer keeps the services alive during the request, and the saved user is the one
    // whose like is undone.
    QPointer<ServerMediaGridModel> self(this);
    const std::shared_ptr<const DashboardRequests> requests = m_server ? m_server->requests() : nullptr;
    const QString serverId = m_server ? m_server->serverId() : QString();
    const std::optional<QString> user = currentUserId();
    // Stays false without services or after an exception, so both are undone like a refused
    // request.
    bool succeeded = false;
    if (requests) {
        try {
            const int status = unlike ? (co_await requests->removeServerMediaLikeService.request(mediaId, serverId)).statusCode
                                      : (co_await requests->addServerMediaLikeService.request(mediaId, serverId)).statusCode;
            succeeded = status >= 200 && status <= 299;
        } catch (...) {
            qCDebug(lcMediaGrid).noquote() << (unlike ? QStringLiteral("Failed to unlike media: ") : QStringLiteral("Failed to like media: "))
                    + UnhandledTask::describe(std::current_exception());
        }
    }
    // The override is undone whether or not a card still shows it; a newer record is left alone.
    if (!self || self->m_generation != generation)
        co_return;
    if (!succeeded && user) {
        // Passing `unlike` as the direction applies the opposite step: a failed like is removed, a
        // failed unlike added again. It works on the present override rather than a saved copy, so
        // a view counted during the request survives.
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
    // A copy, because dismissing the mark may reload the rows and invalidate `item`.
    const ServerMediaItem opened = *item;
    if (isNew(mediaId))
        m_server->dismissNew(mediaId);
    // Weak, because the refresh callback stays with the viewer and may run after the server object
    // is gone.
    QPointer<SelectedServerState> server = m_server;
    showMaximizedMediaView(context, {server->serverId(), opened, uploaderOf(opened), server->tab(), nonEmpty(server->cookieHeader()),
                                     nonEmpty(m_assetsCookieHeader), currentUserId(), nonEmpty(m_currentUserAvatar),
                                     server->memberList(), server->requests(),
                                     [server] {
                                         if (server)
                                             UnhandledTask::start(server->fetchSelectedServerData(false));
                                     }});
    emit mediaOpened(mediaId);
}

// The uploader may delete an item even when missing from the member list; anyone else must be
// listed there as an admin.
bool ServerMediaGridModel::canDeleteMedia(const QString &mediaId) const
{
    const std::optional<QString> user = currentUserId();
    const ServerMediaItem *item = itemOf(mediaId);
    if (!user || !item)
        return false;
    if (item->createdBy == *user)
        return true;
    // A user id is present only when a server is set, so m_server needs no test here.
    const ServerMember *member = m_server->members()->find(*user);
    return member && member->isAdmin;
}

void ServerMediaGridModel::confirmDelete(const QString &mediaId, QQuickItem *context)
{
    // The dialog can outlast the model; confirming then runs a task that does nothing.
    QPointer<ServerMediaGridModel> self(this);
    GlobalConfirmationDialog::open(
        context,
        [self, mediaId]() { return self ? self->deleteMedia(mediaId) : nothingToDo(); },
        {QStringLiteral("Are you sure you want to delete this media?"), QStringLiteral("This action cannot be undone."), {}, {}});
}

QCoro::Task<void> ServerMediaGridModel::deleteMedia(QString mediaId)
{
    // Nothing of this model is touched after the request: the refresh goes to the selected server.
    QPointer<SelectedServerState> server = m_server;
    // Holds the services for the whole request, even if the server lets go of them meanwhile.
    const std::shared_ptr<const DashboardRequests> requests = server ? server->requests() : nullptr;
    if (!requests)
        co_return;
    // Read before the await, so the request names the server that was selected when the delete
    // began.
    const QString serverId = server->serverId();
    try {
        const int status = (co_await requests->deleteServerMediaService.request(mediaId, serverId)).statusCode;
        // Only status 200 triggers the refresh, and the card stays until the fetched list arrives
        // without it. The server is tested again because it may have gone during the await.
        if (status == 200 && server)
            UnhandledTask::start(server->fetchSelectedServerData(false));
    } catch (...) {
        // A failure is only logged; the row was never touched, so there is nothing to restore.
        qCDebug(lcMediaGrid).noquote() << QStringLiteral("Failed to delete media: ") + UnhandledTask::describe(std::current_exception());
    }
}
