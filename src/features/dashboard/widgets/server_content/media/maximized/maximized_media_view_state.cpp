/*
 * Runs one opened media item: its like and delete requests, its refetch, the building of its image
 * or video area, and which menu or page is open. Actions set a busy flag and emit changed, then a
 * coroutine waits for the service and writes the outcome back through a QPointer, because the
 * state may be destroyed during the wait. The constructor wires the child controllers, and start()
 * then launches the cookie lookup, the item fetch and the comment fetch side by side. The item
 * fetch and the media area may finish in either order, and m_item links them.
 */
#include "maximized_media_view_state.h"

#include "core/window/services/window_lifecycle_service.h"
#include "core/window/services/window_manager.h"
#include "shared/services/api_client.h"
#include "shared/services/http/http_error.h"
#include "shared/utils/curves.h"
#include "shared/utils/profile_picture_urls.h"
#include "shared/utils/unhandled_task.h"

#include <algorithm>

Q_LOGGING_CATEGORY(lcMaximizedMedia, "corvalen.media.maximized")

namespace {

constexpr qint64 maxLikes = 999999999;

const QStringList imageExtensions{QStringLiteral("jpg"), QStringLiteral("jpeg"), QStringLiteral("png"), QStringLiteral("gif"),
                                  QStringLiteral("webp"), QStringLiteral("bmp"), QStringLiteral("svg")};

// A reply of the service with a status, as opposed to a failure to get one.
std::optional<int> httpStatusOf(const std::exception_ptr &error)
{
    try {
        std::rethrow_exception(error);
    } catch (const HttpError &http) {
        if (http.statusCode() > 0)
            return http.statusCode();
    } catch (...) {
    }
    return std::nullopt;
}

} // namespace

// m_inputs is declared first in the class and so is initialized first; the members after it read
// from it. Without injected requests a default set is made. The controllers, models and timer are
// children of this object and are deleted with it.
MaximizedMediaViewState::MaximizedMediaViewState(MaximizedMediaViewInputs inputs, QObject *parent)
    : QObject(parent)
    , m_inputs(std::move(inputs))
    , m_requests(m_inputs.requests ? m_inputs.requests : std::make_shared<const DashboardRequests>())
    , m_item(m_inputs.item)
    , m_popController(new AnimationController(this))
    , m_commentController(new TextController(this))
    , m_sendController(new AnimationController(this))
    , m_commentList(new CommentListModel(this))
    , m_reloadSpinController(new AnimationController(this))
    , m_downloadResultTimer(new ClockTimer(this))
    , m_mediaCookieHeader(m_inputs.mediaCookieHeader)
{
    // Takes the likes from the item handed in, so the view has a count to show before
    // fetchLatestMedia answers.
    initLikesState();
    m_popController->setDuration(300);
    updateScaleAnimation(1.2);
    m_sendController->setDuration(300);
    m_sendScaleAnimation = AnimatedFireIconScale::createScaleAnimation(m_sendController, 1.2);
    m_reloadSpinController->setDuration(450);
    m_reloadSpinController->setCurve(Curves::easeInOut());
    m_reloadSpinController->setReverseCurve(Curves::easeInOut());
    connect(m_reloadSpinController, &AnimationController::completed, this, &MaximizedMediaViewState::onReloadSpinStatus);
    connect(m_commentController, &TextController::textChanged, this, &MaximizedMediaViewState::onCommentChanged);
    setUpCommentList();
    MaximizedMetadataViewState::Callbacks metadataCalls;
    metadataCalls.onClose = [this] { closeMetadata(); };
    metadataCalls.onOptionsMenuOpened = [this](std::function<void()> close) { menuOpened(std::move(close)); };
    metadataCalls.onOptionsMenuClosed = [this] { menuClosed(); };
    m_metadataView = new MaximizedMetadataViewState(m_item, m_inputs.mediaTab, std::move(metadataCalls), this);
    m_downloadResultTimer->setSingleShot(true);
    m_downloadResultTimer->setInterval(2000);
    connect(m_downloadResultTimer, &ClockTimer::timeout, this, &MaximizedMediaViewState::onDownloadResultTimer);
}

// Ends what could still call back: the result timer, a running transfer and the open menu.
MaximizedMediaViewState::~MaximizedMediaViewState()
{
    m_downloadResultTimer->stop();
    if (const auto token = std::exchange(m_downloadCancelToken, nullptr))
        token->cancel();
    runCloseOpenMenu();
    // The controller is a child, deleted only in the QObject destructor after this class's members
    // are gone; a textChanged sent that late must not reach onCommentChanged.
    disconnect(m_commentController, nullptr, this, nullptr);
}

// Each task runs until its first real wait before the next one starts. If the media cookie is
// already known, the media area is therefore built inside this call, so a handed-over player has
// to be set beforehand.
void MaximizedMediaViewState::start()
{
    UnhandledTask::start(prepareMediaArea());
    UnhandledTask::start(fetchLatestMedia());
    UnhandledTask::start(fetchComments());
}

// The images tab decides alone, then the content type, then the extension of the storage key. A
// key ending in "photo.PNG" gives "png" and matches; a key without a dot gives an empty extension,
// which is not in the list.
bool MaximizedMediaViewState::isImage() const
{
    if (m_inputs.mediaTab == ServerMediaTab::images)
        return true;
    if (m_item.contentType.toLower().startsWith(QLatin1String("image/")))
        return true;
    const qsizetype dot = m_item.s3Key.lastIndexOf(u'.');
    const QString extension = dot >= 0 ? m_item.s3Key.mid(dot + 1).toLower() : QString();
    return imageExtensions.contains(extension);
}

// Allowed for the item's creator, the uploader given in the inputs, or an admin; without a current
// user the answer is no. It governs what the view offers, and deleteMedia does not check it again.
bool MaximizedMediaViewState::canDeleteMedia() const
{
    if (!m_inputs.currentUserId)
        return false;
    if (*m_inputs.currentUserId == m_item.createdBy || *m_inputs.currentUserId == m_inputs.uploader.memberId)
        return true;
    return isCurrentUserAdmin();
}

bool MaximizedMediaViewState::isCurrentUserAdmin() const
{
    if (!m_inputs.currentUserId)
        return false;
    const auto member = std::find_if(m_inputs.members.cbegin(), m_inputs.members.cend(),
                                     [&](const ServerMember &m) { return m.memberId == *m_inputs.currentUserId; });
    return member != m_inputs.members.cend() && member->isAdmin;
}

void MaximizedMediaViewState::setShowDeleteConfirmation(bool show)
{
    if (show == m_showDeleteConfirmation)
        return;
    m_showDeleteConfirmation = show;
    emit changed();
}

// Looks in the member list first, then at the uploader, who may be missing from that list. For an
// unknown id it returns a placeholder that keeps the id, so callers get a member to show in every
// case.
ServerMember MaximizedMediaViewState::getMember(const QString &memberId) const
{
    const auto member = std::find_if(m_inputs.members.cbegin(), m_inputs.members.cend(),
                                     [&](const ServerMember &m) { return m.memberId == memberId; });
    if (member != m_inputs.members.cend())
        return *member;
    if (m_inputs.uploader.memberId == memberId)
        return m_inputs.uploader;
    return ServerMember{memberId, QStringLiteral("Unknown"), QStringLiteral("0000"), std::nullopt, false, DateTime::currentLocal()};
}

std::optional<QString> MaximizedMediaViewState::profilePictureUrlFor(const ServerMember &member) const
{
    return memberProfilePictureUrl(m_inputs.currentUserId, m_inputs.currentUserAvatar, member.memberId,
                                   member.profilePictureThumbnailS3Key);
}

void MaximizedMediaViewState::initLikesState()
{
    m_likesCount = m_item.likes.count;
    m_likesFrom = m_item.likes.from;
    m_isLiked = m_inputs.currentUserId && m_likesFrom.contains(*m_inputs.currentUserId);
}

// The animation object is created once and later only given a new peak, because QML reads it
// through a CONSTANT property and would not notice a replacement.
void MaximizedMediaViewState::updateScaleAnimation(qreal peak)
{
    if (!m_scaleAnimation)
        m_scaleAnimation = AnimatedFireIconScale::createScaleAnimation(m_popController, peak);
    else
        m_scaleAnimation->setPeak(peak);
}

// One request at a time: a click while a reply is pending is ignored, so quick clicks cannot send
// crossing like and unlike calls. The icon shrinks to 0.8 for an unlike and grows to 1.2 for a
// like.
void MaximizedMediaViewState::toggleLike()
{
    if (m_isTogglingLike || !m_inputs.currentUserId)
        return;
    const bool unlike = m_isLiked;
    updateScaleAnimation(unlike ? 0.8 : 1.2);
    m_popController->forward(0);
    UnhandledTask::start(sendLike(unlike));
}

// Shows the change at once and takes it back if the request throws or returns a status outside 200
// to 299. The current user must be set, which toggleLike checks before calling.
QCoro::Task<void> MaximizedMediaViewState::sendLike(bool unlike)
{
    QPointer<MaximizedMediaViewState> self(this);
    const QString user = *m_inputs.currentUserId;
    // What a failure restores: undoing the change would be wrong where the clamp held it at 0.
    const LikeSnapshot before{m_isLiked, m_likesCount, m_likesFrom};
    m_isTogglingLike = true;
    if (unlike) {
        m_isLiked = false;
        // With a stale count of 0, an unlike computes -1 and is held at 0; adding 1 back after a
        // failure would give 1, while the snapshot gives 0.
        m_likesCount = std::clamp<qint64>(m_likesCount - 1, 0, maxLikes);
        m_likesFrom.removeAll(user);
    } else {
        m_isLiked = true;
        m_likesCount = std::clamp<qint64>(m_likesCount + 1, 0, maxLikes);
        m_likesFrom.append(user);
    }
    emit changed();

    // The coroutine's own reference keeps the services alive if the view is closed while the
    // request is pending. The ids and the unlike flag are local for the same reason.
    const std::shared_ptr<const DashboardRequests> requests = m_requests;
    const QString mediaId = m_item.id;
    const QString serverId = m_inputs.serverId;
    bool succeeded = false;
    try {
        const int status = unlike ? (co_await requests->removeServerMediaLikeService.request(mediaId, serverId)).statusCode
                                  : (co_await requests->addServerMediaLikeService.request(mediaId, serverId)).statusCode;
        succeeded = status >= 200 && status <= 299;
    } catch (...) {
    }
    if (!self)
        co_return;
    if (!succeeded) {
        self->m_isLiked = before.isLiked;
        self->m_likesCount = before.likesCount;
        self->m_likesFrom = before.likesFrom;
    }
    self->m_isTogglingLike = false;
    emit self->changed();
}

// Replaces the item with the service's current copy and passes it on to the parts that show it.
// The refresh callback is copied up front, since it is still called when the view closed during
// the wait.
QCoro::Task<void> MaximizedMediaViewState::fetchLatestMedia()
{
    QPointer<MaximizedMediaViewState> self(this);
    const std::shared_ptr<const DashboardRequests> requests = m_requests;
    const std::function<void()> onRefresh = m_inputs.onRefresh;
    try {
        auto response = co_await requests->getSingleServerMediaService.request(m_inputs.item.id, m_inputs.serverId);
        if (!self)
            co_return;
        if (response.data.media) {
            self->m_item = *response.data.media;
            // While a like is pending, the shown like state and its snapshot belong to sendLike;
            // the fetched counts might predate that request and would make the icon jump.
            if (!self->m_isTogglingLike)
                self->initLikesState();
            // Null until buildMediaArea has run. If this reply comes first, the area is built from
            // the new m_item and needs no update.
            if (self->m_imageViewer)
                self->m_imageViewer->setItem(self->m_item);
            self->m_metadataView->setItem(self->m_item);
            if (self->m_videoPlayer)
                self->m_videoPlayer->setInputs(self->m_item, self->m_mediaCookieHeader);
            emit self->changed();
        }
    } catch (...) {
        const std::exception_ptr error = std::current_exception();
        const std::optional<int> status = httpStatusOf(error);
        // The item is gone or no longer open to this user, so the view asks to be closed and the
        // list behind it is refreshed. An empty status equals neither number. Other statuses leave
        // the view as it is, and failures without a status are only logged.
        if (status == 403 || status == 404) {
            if (self)
                emit self->closeRequested();
            if (onRefresh)
                onRefresh();
        } else if (!status) {
            qCDebug(lcMaximizedMedia).noquote() << "Failed to fetch single server media: " + UnhandledTask::describe(error);
        }
    }
}

void MaximizedMediaViewState::deleteMedia()
{
    if (m_isDeletingMedia)
        return;
    m_isDeletingMedia = true;
    emit changed();
    UnhandledTask::start(sendDelete());
}

// Only status 200 counts as deleted. Any other status, or an exception, ends the busy state and
// hides the confirmation while the view stays open.
QCoro::Task<void> MaximizedMediaViewState::sendDelete()
{
    QPointer<MaximizedMediaViewState> self(this);
    const std::shared_ptr<const DashboardRequests> requests = m_requests;
    const std::function<void()> onRefresh = m_inputs.onRefresh;
    try {
        const int status = (co_await requests->deleteServerMediaService.request(m_item.id, m_inputs.serverId)).statusCode;
        if (status == 200) {
            if (onRefresh)
                onRefresh();
            // Tested after onRefresh, because the callback may itself have led to this view being
            // destroyed.
            if (self)
                emit self->closeRequested();
            co_return;
        }
    } catch (...) {
        qCDebug(lcMaximizedMedia).noquote() << "Failed to delete media: " + UnhandledTask::describe(std::current_exception());
    }
    if (!self)
        co_return;
    self->m_isDeletingMedia = false;
    self->m_showDeleteConfirmation = false;
    emit self->changed();
}

// An open menu belongs to the page being left, so it is closed before the switch; focus then
// returns to the view so that its keys keep working.
void MaximizedMediaViewState::openMetadata()
{
    if (m_isMetadataOpen)
        return;
    runCloseOpenMenu();
    m_isMetadataOpen = true;
    emit changed();
    emit focusRequested();
}

void MaximizedMediaViewState::closeMetadata()
{
    if (!m_isMetadataOpen)
        return;
    runCloseOpenMenu();
    m_isMetadataOpen = false;
    emit changed();
    emit focusRequested();
}

void MaximizedMediaViewState::toggleMetadata()
{
    if (m_isMetadataOpen)
        closeMetadata();
    else
        openMetadata();
}

// One press takes one step. With a menu open on the metadata page of an unzoomed item, the first
// press closes the menu, the second the page and the third the view. The order runs from the
// outermost layer inward, so moving a branch changes what a press dismisses.
bool MaximizedMediaViewState::handleEscape()
{
    BoolNotifier &fullScreen = WindowLifecycleService::isFullScreenNotifier();
    if (fullScreen.value()) {
        fullScreen.setValue(false);
        WindowManager::instance().setFullScreen(false);
    } else if (m_showDeleteConfirmation) {
        setShowDeleteConfirmation(false);
    } else if (m_closeOpenMenu) {
        runCloseOpenMenu();
    } else if (m_activeCommentId) {
        setActiveComment(std::nullopt, CommentActionMode::None);
        emit focusRequested();
    } else if (m_isMetadataOpen) {
        closeMetadata();
    } else if (isImage() && m_imageViewer && m_imageViewer->hasZoomModifications()) {
        m_imageViewer->resetZoom();
    } else {
        emit closeRequested();
    }
    return true;
}

// The previous menu is closed before the new action is stored; otherwise a menuClosed call from
// the old menu would wipe the new action. Owner 0 marks a menu that did not come through
// ownMenuOpened.
void MaximizedMediaViewState::menuOpened(std::function<void()> close)
{
    runCloseOpenMenu();
    m_closeOpenMenu = std::move(close);
    m_closeOpenMenuOwner = 0;
    emit focusRequested();
}

void MaximizedMediaViewState::menuClosed()
{
    m_closeOpenMenu = nullptr;
    m_closeOpenMenuOwner = 0;
    emit focusRequested();
}

// Numbers start at 1, which leaves 0 free to mean no owner. The caller keeps the returned number
// and passes it to ownMenuClosed.
int MaximizedMediaViewState::ownMenuOpened(const QJSValue &close)
{
    runCloseOpenMenu();
    const int menu = ++m_ownMenuSerial;
    m_closeOpenMenu = [close]() mutable {
        if (close.isCallable())
            close.call();
    };
    m_closeOpenMenuOwner = menu;
    emit focusRequested();
    return menu;
}

void MaximizedMediaViewState::ownMenuClosed(int menu)
{
    // A late report must not clear a newer menu's action: if menu 2 opened after menu 1,
    // ownMenuClosed(1) finds owner 2 and leaves it alone. Focus is requested either way.
    if (menu != 0 && m_closeOpenMenuOwner == menu) {
        m_closeOpenMenu = nullptr;
        m_closeOpenMenuOwner = 0;
    }
    emit focusRequested();
}

// Without a comment the action is forced to None, so the two members never disagree. The list
// model is synced before changed is emitted, so listeners find it up to date.
void MaximizedMediaViewState::setActiveComment(const std::optional<QString> &commentId, CommentActionMode action)
{
    m_activeCommentId = commentId;
    m_activeCommentAction = commentId ? action : CommentActionMode::None;
    syncCommentList();
    emit changed();
}

void MaximizedMediaViewState::runCloseOpenMenu()
{
    // Taken first: the close action may report back through menuClosed.
    m_closeOpenMenuOwner = 0;
    // The exchange empties the member before the call, so a nested call finds nothing to close and
    // cannot recurse.
    if (const std::function<void()> close = std::exchange(m_closeOpenMenu, nullptr))
        close();
}

// A view opened before the media cookie arrived would wait for it forever, since its inputs
// never change: the cookie jar is asked once before the media area is made.
QCoro::Task<void> MaximizedMediaViewState::prepareMediaArea()
{
    QPointer<MaximizedMediaViewState> self(this);
    if (!m_mediaCookieHeader) {
        std::optional<QString> header = co_await ApiClient::getCloudfrontCookiesHeader(m_inputs.serverId);
        if (!self)
            co_return;
        // The lookup may also return nothing; the area is built all the same, with an empty header
        // for an image and an unset one for a player.
        self->m_mediaCookieHeader = std::move(header);
    }
    self->buildMediaArea();
}

// Has to be called before buildMediaArea, which is the only place that takes the player. For an
// image it is not taken and stays owned by this object.
void MaximizedMediaViewState::setHandedOverPlayer(std::unique_ptr<MediaPlayer> player)
{
    m_handedOverPlayer = std::move(player);
}

// Makes exactly one of the two viewers, as a child of this object, from whatever m_item and the
// cookie header hold at that moment. The ready flag is set before the signal because QML reads the
// flag and both viewer pointers in response to it.
void MaximizedMediaViewState::buildMediaArea()
{
    if (isImage()) {
        m_imageViewer = new ServerMediaImageViewerState(m_item, m_mediaCookieHeader.value_or(QString()), m_inputs.serverId,
                                                        RecordServerMediaViewService(ApiRequestService()), m_inputs.onRefresh, this);
    } else {
        m_videoPlayer = new ServerMediaVideoPlayerState(m_item, m_mediaCookieHeader, m_inputs.serverId,
                                                        RecordServerMediaViewService(ApiRequestService()), m_inputs.onRefresh,
                                                        m_inputs.mediaTab == ServerMediaTab::audio, std::move(m_handedOverPlayer), this);
    }
    m_mediaAreaReady = true;
    emit mediaAreaChanged();
}
