#pragma once

#include <QLoggingCategory>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QStringList>
#include <QJSValue>
#include <QtQml/qqmlregistration.h>

#include <functional>
#include <optional>

#include "features/dashboard/widgets/server_content/media/maximized/comment_action_mode.h"
#include "features/dashboard/widgets/server_content/media/maximized/comment_list_model.h"
#include "features/dashboard/widgets/server_content/media/maximized/image_viewer/server_media_image_viewer_state.h"
#include "features/dashboard/widgets/server_content/media/maximized/metadata/maximized_metadata_view_state.h"
#include "features/dashboard/widgets/server_content/media/maximized/services/download/download_progress_state.h"
#include "features/dashboard/widgets/server_content/media/maximized/services/download/media_download.h"
#include "shared/utils/clock_timer.h"
#include "features/dashboard/widgets/server_content/media/maximized/player/server_media_video_player_state.h"
#include "features/dashboard/widgets/server_content/media/maximized/show_maximized_media_view.h"
#include "shared/widgets/animated_fire_icon_scale.h"
#include "shared/widgets/animation_controller.h"
#include "shared/widgets/text_controller.h"

Q_DECLARE_LOGGING_CATEGORY(lcMaximizedMedia)

// Everything the maximized view of one item shows and does: likes, the refetch of the item,
// deletion, the comment list and its writes, the metadata page switch, the one open menu and
// the Escape chain. It belongs to the view's route and goes with it; answers that arrive
// later change nothing.
class MaximizedMediaViewState : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made by showMaximizedMediaView")

    Q_PROPERTY(QString title READ title NOTIFY changed)
    Q_PROPERTY(bool isLiked READ isLiked NOTIFY changed)
    Q_PROPERTY(qint64 likesCount READ likesCount NOTIFY changed)
    Q_PROPERTY(bool isTogglingLike READ isTogglingLike NOTIFY changed)
    Q_PROPERTY(bool isImage READ isImage CONSTANT)
    Q_PROPERTY(bool canDeleteMedia READ canDeleteMedia NOTIFY changed)
    Q_PROPERTY(bool isMetadataOpen READ isMetadataOpen NOTIFY changed)
    Q_PROPERTY(int metadataPage READ metadataPage NOTIFY changed)
    Q_PROPERTY(bool showDeleteConfirmation READ showDeleteConfirmation WRITE setShowDeleteConfirmation NOTIFY changed)
    Q_PROPERTY(bool isDeletingMedia READ isDeletingMedia NOTIFY changed)
    Q_PROPERTY(bool isDownloading READ isDownloading NOTIFY changed)
    Q_PROPERTY(bool showDownloadResult READ showDownloadResult NOTIFY changed)
    Q_PROPERTY(int downloadStatus READ downloadStatus NOTIFY downloadProgressChanged)
    Q_PROPERTY(qreal downloadFraction READ downloadFraction NOTIFY downloadProgressChanged)
    // Byte counts reach QML as doubles: its types have no 64-bit integer.
    Q_PROPERTY(double downloadReceived READ downloadReceived NOTIFY downloadProgressChanged)
    Q_PROPERTY(double downloadTotal READ downloadTotal NOTIFY downloadProgressChanged)
    Q_PROPERTY(qreal downloadRate READ downloadRate NOTIFY downloadProgressChanged)
    Q_PROPERTY(QString itemSizeText READ itemSizeText NOTIFY changed)
    // The media area is built once the media cookie has been looked up.
    Q_PROPERTY(bool mediaAreaReady READ mediaAreaReady NOTIFY mediaAreaChanged)
    Q_PROPERTY(ServerMediaImageViewerState *imageViewer READ imageViewer NOTIFY mediaAreaChanged)
    Q_PROPERTY(ServerMediaVideoPlayerState *videoPlayer READ videoPlayer NOTIFY mediaAreaChanged)
    Q_PROPERTY(AnimationController *popController READ popController CONSTANT)
    Q_PROPERTY(AnimatedFireIconScale *scaleAnimation READ scaleAnimation CONSTANT)
    // The comments page.
    Q_PROPERTY(QString uploaderName READ uploaderName CONSTANT)
    Q_PROPERTY(QString uploaderIdentifier READ uploaderIdentifier CONSTANT)
    Q_PROPERTY(QString uploaderPicture READ uploaderPicture CONSTANT)
    Q_PROPERTY(QString assetsCookieHeader READ assetsCookieHeader CONSTANT)
    Q_PROPERTY(QString likesText READ likesText NOTIFY changed)
    Q_PROPERTY(bool hasDescription READ hasDescription NOTIFY changed)
    Q_PROPERTY(QString description READ description NOTIFY changed)
    Q_PROPERTY(QString viewsText READ viewsText NOTIFY changed)
    Q_PROPERTY(QString uploadTimeAgo READ uploadTimeAgo NOTIFY changed)
    Q_PROPERTY(QString uploadExactDate READ uploadExactDate NOTIFY changed)
    Q_PROPERTY(QString commentsHeader READ commentsHeader NOTIFY changed)
    Q_PROPERTY(bool isDescriptionHovered READ isDescriptionHovered WRITE setDescriptionHovered NOTIFY changed)
    Q_PROPERTY(CommentListModel *commentList READ commentList CONSTANT)
    Q_PROPERTY(TextController *commentController READ commentController CONSTANT)
    Q_PROPERTY(bool hasCommentText READ hasCommentText NOTIFY changed)
    Q_PROPERTY(bool isSendingComment READ isSendingComment NOTIFY changed)
    Q_PROPERTY(bool isReloadingComments READ isReloadingComments NOTIFY changed)
    Q_PROPERTY(bool showDeletedComments READ showDeletedComments NOTIFY changed)
    Q_PROPERTY(AnimationController *sendController READ sendController CONSTANT)
    Q_PROPERTY(AnimatedFireIconScale *sendScaleAnimation READ sendScaleAnimation CONSTANT)
    Q_PROPERTY(AnimationController *reloadSpinController READ reloadSpinController CONSTANT)
    Q_PROPERTY(MaximizedMetadataViewState *metadataView READ metadataView CONSTANT)

public:
    using CommentActionMode = ::CommentActionMode;

    explicit MaximizedMediaViewState(MaximizedMediaViewInputs inputs, QObject *parent = nullptr);
    ~MaximizedMediaViewState() override;

    // Runs the first fetches; the view calls it once it is set up.
    void start();
    // The live player of the item's inline audio card, which the media area's player takes
    // over; the view owns it until then.
    void setHandedOverPlayer(std::unique_ptr<MediaPlayer> player);

    const ServerMediaItem &item() const { return m_item; }
    QString title() const { return m_item.title; }
    bool isLiked() const { return m_isLiked; }
    qint64 likesCount() const { return m_likesCount; }
    QStringList likesFrom() const { return m_likesFrom; }
    bool isTogglingLike() const { return m_isTogglingLike; }
    bool isImage() const;
    bool canDeleteMedia() const;
    bool isCurrentUserAdmin() const;
    bool isMetadataOpen() const { return m_isMetadataOpen; }
    int metadataPage() const { return m_isMetadataOpen ? 1 : 0; }
    bool showDeleteConfirmation() const { return m_showDeleteConfirmation; }
    void setShowDeleteConfirmation(bool show);
    bool isDeletingMedia() const { return m_isDeletingMedia; }
    bool isDownloading() const { return m_isDownloading; }
    bool showDownloadResult() const { return m_showDownloadResult; }
    const DownloadProgressState &downloadProgress() const { return m_downloadProgress; }
    int downloadStatus() const { return int(m_downloadProgress.status); }
    qreal downloadFraction() const { return m_downloadProgress.progress; }
    qint64 downloadReceived() const { return m_downloadProgress.receivedBytes; }
    qint64 downloadTotal() const { return m_downloadProgress.totalBytes; }
    qreal downloadRate() const { return m_downloadProgress.bytesPerSecond; }
    QString itemSizeText() const;
    bool mediaAreaReady() const { return m_mediaAreaReady; }
    std::optional<QString> mediaCookieHeader() const { return m_mediaCookieHeader; }
    ServerMediaImageViewerState *imageViewer() const { return m_imageViewer; }
    ServerMediaVideoPlayerState *videoPlayer() const { return m_videoPlayer; }
    AnimationController *popController() const { return m_popController; }
    AnimatedFireIconScale *scaleAnimation() const { return m_scaleAnimation; }
    std::optional<QString> activeCommentId() const { return m_activeCommentId; }
    CommentActionMode activeCommentAction() const { return m_activeCommentAction; }
    bool hasOpenMenu() const { return bool(m_closeOpenMenu); }

    QString uploaderName() const { return m_inputs.uploader.username; }
    QString uploaderIdentifier() const { return u'#' + m_inputs.uploader.identifier; }
    QString uploaderPicture() const { return profilePictureUrlFor(m_inputs.uploader).value_or(QString()); }
    QString assetsCookieHeader() const { return m_inputs.assetsCookieHeader.value_or(QString()); }
    QString likesText() const;
    bool hasDescription() const;
    QString description() const { return m_item.description.value_or(QString()); }
    QString viewsText() const;
    QString uploadTimeAgo() const;
    QString uploadExactDate() const;
    QString commentsHeader() const;
    bool isDescriptionHovered() const { return m_isDescriptionHovered; }
    void setDescriptionHovered(bool hovered);
    CommentListModel *commentList() const { return m_commentList; }
    TextController *commentController() const { return m_commentController; }
    bool hasCommentText() const { return m_hasCommentText; }
    bool isSendingComment() const { return m_isSendingComment; }
    bool isReloadingComments() const { return m_isReloadingComments; }
    bool showDeletedComments() const { return m_showDeletedComments; }
    AnimationController *sendController() const { return m_sendController; }
    AnimatedFireIconScale *sendScaleAnimation() const { return m_sendScaleAnimation; }
    AnimationController *reloadSpinController() const { return m_reloadSpinController; }
    MaximizedMetadataViewState *metadataView() const { return m_metadataView; }
    const QList<ServerMediaCommentItem> &comments() const { return m_comments; }
    const QSet<QString> &collapsedCommentIds() const { return m_collapsedCommentIds; }
    const QSet<QString> &expandedCommentIds() const { return m_expandedCommentIds; }

    ServerMember getMember(const QString &memberId) const;
    std::optional<QString> profilePictureUrlFor(const ServerMember &member) const;

    Q_INVOKABLE void requestClose() { emit closeRequested(); }
    Q_INVOKABLE void toggleLike();
    Q_INVOKABLE void deleteMedia();
    Q_INVOKABLE void openMetadata();
    Q_INVOKABLE void closeMetadata();
    Q_INVOKABLE void toggleMetadata();
    // Escape on key down: takes the first step of the chain that applies; true when handled.
    Q_INVOKABLE bool handleEscape();
    // The one options menu open in the view: one that opens closes the one before.
    void menuOpened(std::function<void()> close);
    void menuClosed();
    // The view's own menus (description, all comments): a close reported with the number that
    // opening gave forgets the kept close action only while it is still that menu's.
    Q_INVOKABLE int ownMenuOpened(const QJSValue &close);
    Q_INVOKABLE void ownMenuClosed(int menu);
    void setActiveComment(const std::optional<QString> &commentId, CommentActionMode action);

    // The fetch of the item; also after each accepted comment change.
    QCoro::Task<void> fetchLatestMedia();

    // Comments. Writes report success only after the list has been fetched again.
    QCoro::Task<void> fetchComments(bool isUserReload = false);
    Q_INVOKABLE void reloadComments();
    Q_INVOKABLE void sendComment();
    QCoro::Task<bool> createReply(QString parentId, QString content);
    QCoro::Task<bool> updateComment(QString commentId, QString content);
    QCoro::Task<bool> deleteComment(QString commentId);
    Q_INVOKABLE void toggleShowDeletedComments();
    Q_INVOKABLE void expandAllComments();
    Q_INVOKABLE void collapseAllComments();
    void toggleCollapse(const QString &commentId, bool wasCollapsed);
    void changeActionMode(const QString &commentId, CommentActionMode mode);
    // The description's text as stored, for its "Copy".
    Q_INVOKABLE void copyDescription() const;

    // The Download button: asks where, then fetches the file from the CDN; `context` is the
    // button, whose window the dialog belongs to.
    Q_INVOKABLE void downloadMedia(QObject *context);
    QCoro::Task<void> runDownload(QPointer<QObject> context);

signals:
    void changed();
    void mediaAreaChanged();
    // The navigator is to close the view.
    void closeRequested();
    // The view's focus node is to take the keyboard focus.
    void focusRequested();
    // The reload icon's bubble is to show the text.
    void reloadNoticeRequested(const QString &text);
    void downloadProgressChanged();
    // The Download button's bubble is to show the download's outcome, and later to hide it.
    void downloadResultShown();
    void downloadResultHidden();

private:
    struct LikeSnapshot
    {
        bool isLiked;
        qint64 likesCount;
        QStringList likesFrom;
    };

    void initLikesState();
    void updateScaleAnimation(qreal peak);
    QCoro::Task<void> sendLike(bool unlike);
    QCoro::Task<void> sendDelete();
    QCoro::Task<void> prepareMediaArea();
    void buildMediaArea();
    void runCloseOpenMenu();
    void onCommentChanged();
    void onReloadSpinStatus();
    QCoro::Task<void> runReload();
    QCoro::Task<void> postComment(QString content);
    // Clears the open action when it no longer holds against the list.
    void dropInvalidAction();
    void syncCommentList();
    void setUpCommentList();
    void setDownloadProgress(const DownloadProgressState &progress);
    void onDownloadResultTimer();

    const MaximizedMediaViewInputs m_inputs;
    const std::shared_ptr<const DashboardRequests> m_requests;

    ServerMediaItem m_item;
    bool m_isLiked = false;
    qint64 m_likesCount = 0;
    QStringList m_likesFrom;
    bool m_isTogglingLike = false;
    AnimationController *m_popController;
    AnimatedFireIconScale *m_scaleAnimation = nullptr;

    TextController *m_commentController;
    bool m_hasCommentText = false;
    bool m_isSendingComment = false;
    AnimationController *m_sendController;
    AnimatedFireIconScale *m_sendScaleAnimation = nullptr;
    QList<ServerMediaCommentItem> m_comments;
    CommentListModel *m_commentList;
    bool m_isReloadingComments = false;
    AnimationController *m_reloadSpinController;
    // The newest comment fetch started; an older one that answers later is not applied.
    quint64 m_commentFetchSerial = 0;
    bool m_showDeletedComments = false;
    QSet<QString> m_collapsedCommentIds;
    QSet<QString> m_expandedCommentIds;
    std::optional<QString> m_activeCommentId;
    CommentActionMode m_activeCommentAction = CommentActionMode::None;

    MaximizedMetadataViewState *m_metadataView = nullptr;
    std::function<void()> m_closeOpenMenu;
    int m_closeOpenMenuOwner = 0;
    int m_ownMenuSerial = 0;
    bool m_isDescriptionHovered = false;
    bool m_isMetadataOpen = false;

    bool m_isDownloading = false;
    bool m_showDownloadResult = false;
    bool m_isChoosingDownloadTarget = false;
    DownloadProgressState m_downloadProgress;
    std::shared_ptr<MediaDownloadCancelToken> m_downloadCancelToken;
    ClockTimer *m_downloadResultTimer;

    bool m_showDeleteConfirmation = false;
    bool m_isDeletingMedia = false;

    std::optional<QString> m_mediaCookieHeader;
    bool m_mediaAreaReady = false;
    QPointer<ServerMediaImageViewerState> m_imageViewer;
    QPointer<ServerMediaVideoPlayerState> m_videoPlayer;
    std::unique_ptr<MediaPlayer> m_handedOverPlayer;
};
