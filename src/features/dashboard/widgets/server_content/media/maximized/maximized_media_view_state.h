#pragma once

#include <QLoggingCategory>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QStringList>
#include <QtQml/qqmlregistration.h>

#include <functional>
#include <optional>

#include "features/dashboard/widgets/server_content/media/maximized/image_viewer/server_media_image_viewer_state.h"
#include "features/dashboard/widgets/server_content/media/maximized/player/server_media_video_player_state.h"
#include "features/dashboard/widgets/server_content/media/maximized/show_maximized_media_view.h"
#include "shared/widgets/animated_fire_icon_scale.h"
#include "shared/widgets/animation_controller.h"

Q_DECLARE_LOGGING_CATEGORY(lcMaximizedMedia)

// Everything the maximized view of one item shows and does: likes, the refetch of the item,
// deletion, the metadata page switch, the one open menu and the Escape chain. It belongs to
// the view's route and goes with it; answers that arrive later change nothing.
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
    // The media area is built once the media cookie has been looked up.
    Q_PROPERTY(bool mediaAreaReady READ mediaAreaReady NOTIFY mediaAreaChanged)
    Q_PROPERTY(ServerMediaImageViewerState *imageViewer READ imageViewer NOTIFY mediaAreaChanged)
    Q_PROPERTY(ServerMediaVideoPlayerState *videoPlayer READ videoPlayer NOTIFY mediaAreaChanged)
    Q_PROPERTY(AnimationController *popController READ popController CONSTANT)
    Q_PROPERTY(AnimatedFireIconScale *scaleAnimation READ scaleAnimation CONSTANT)

public:
    // The inline action open on a comment.
    enum class CommentActionMode { None, Edit, Reply, Delete };
    Q_ENUM(CommentActionMode)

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
    bool mediaAreaReady() const { return m_mediaAreaReady; }
    std::optional<QString> mediaCookieHeader() const { return m_mediaCookieHeader; }
    ServerMediaImageViewerState *imageViewer() const { return m_imageViewer; }
    ServerMediaVideoPlayerState *videoPlayer() const { return m_videoPlayer; }
    AnimationController *popController() const { return m_popController; }
    AnimatedFireIconScale *scaleAnimation() const { return m_scaleAnimation; }
    std::optional<QString> activeCommentId() const { return m_activeCommentId; }
    CommentActionMode activeCommentAction() const { return m_activeCommentAction; }
    bool hasOpenMenu() const { return bool(m_closeOpenMenu); }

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
    void setActiveComment(const std::optional<QString> &commentId, CommentActionMode action);

    // The fetch of the item; also after each accepted comment change.
    QCoro::Task<void> fetchLatestMedia();

signals:
    void changed();
    void mediaAreaChanged();
    // The navigator is to close the view.
    void closeRequested();
    // The view's focus node is to take the keyboard focus.
    void focusRequested();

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

    const MaximizedMediaViewInputs m_inputs;
    const std::shared_ptr<const DashboardRequests> m_requests;

    ServerMediaItem m_item;
    bool m_isLiked = false;
    qint64 m_likesCount = 0;
    QStringList m_likesFrom;
    bool m_isTogglingLike = false;
    AnimationController *m_popController;
    AnimatedFireIconScale *m_scaleAnimation = nullptr;

    bool m_hasCommentText = false;
    bool m_isSendingComment = false;
    bool m_isReloadingComments = false;
    bool m_showDeletedComments = false;
    QSet<QString> m_collapsedCommentIds;
    QSet<QString> m_expandedCommentIds;
    std::optional<QString> m_activeCommentId;
    CommentActionMode m_activeCommentAction = CommentActionMode::None;

    std::function<void()> m_closeOpenMenu;
    bool m_isDescriptionHovered = false;
    bool m_isMetadataOpen = false;

    bool m_isDownloading = false;
    bool m_showDownloadResult = false;

    bool m_showDeleteConfirmation = false;
    bool m_isDeletingMedia = false;

    std::optional<QString> m_mediaCookieHeader;
    bool m_mediaAreaReady = false;
    QPointer<ServerMediaImageViewerState> m_imageViewer;
    QPointer<ServerMediaVideoPlayerState> m_videoPlayer;
    std::unique_ptr<MediaPlayer> m_handedOverPlayer;
};
