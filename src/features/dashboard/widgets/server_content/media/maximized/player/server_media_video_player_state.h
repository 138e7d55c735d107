#pragma once

#include <QCoroTask>
#include <QFuture>
#include <QLoggingCategory>
#include <QObject>
#include <QPointer>
#include <QQuickItem>
#include <QSize>
#include <QtQml/qqmlregistration.h>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

#include "core/media/media_player.h"
#include "features/dashboard/services/media/media_services.h"
#include "features/dashboard/services/media/server_media_item.h"
#include "shared/services/early_key_dispatcher.h"
#include "shared/utils/clock_timer.h"
#include "shared/widgets/animation_controller.h"

Q_DECLARE_LOGGING_CATEGORY(lcMediaPlayer)

class QKeyEvent;

// The maximized view's player of one video or audio item: it owns one engine player (made here
// or handed over by the item's inline audio card), opens the item from the CDN with the signed
// cookie, records one view, follows the engine, and holds what the view draws: the controls and
// their hiding, the seek bar and its drag, the overlays, the volume, the keys and full screen.
// Positions are in microseconds. It belongs to the maximized view's state and goes with it;
// whatever arrives after that changes nothing.
class ServerMediaVideoPlayerState : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made by the maximized view")

    Q_PROPERTY(MediaPlayer *player READ player CONSTANT)
    Q_PROPERTY(bool isAudio READ isAudio CONSTANT)
    Q_PROPERTY(AnimationController *audioGradient READ audioGradient CONSTANT)

    Q_PROPERTY(bool isPlaying READ isPlaying NOTIFY changed)
    Q_PROPERTY(bool isBuffering READ isBuffering NOTIFY changed)
    Q_PROPERTY(bool isCompleted READ isCompleted NOTIFY changed)
    Q_PROPERTY(bool isFullScreen READ isFullScreen NOTIFY changed)
    Q_PROPERTY(bool isDragging READ isDragging NOTIFY changed)
    Q_PROPERTY(bool hasDuration READ hasDuration NOTIFY changed)
    Q_PROPERTY(double aspectRatio READ aspectRatio NOTIFY changed)
    Q_PROPERTY(bool showControls READ showControls NOTIFY changed)
    Q_PROPERTY(double currentVolume READ currentVolume NOTIFY changed)
    Q_PROPERTY(QString volumeIcon READ volumeIcon NOTIFY changed)

    // The seek bar alone follows the position; the control bar follows the time text.
    Q_PROPERTY(qint64 position READ position NOTIFY positionChanged)
    Q_PROPERTY(double playedFraction READ playedFraction NOTIFY positionChanged)
    Q_PROPERTY(double bufferedFraction READ bufferedFraction NOTIFY bufferChanged)
    Q_PROPERTY(QString timeString READ timeString NOTIFY timeStringChanged)

    // Overlays: direction -1 none, 0 backward, 1 forward; play/pause state -1 none, 0 play, 1 pause.
    Q_PROPERTY(int seekOverlayDirection READ seekOverlayDirection NOTIFY overlaysChanged)
    Q_PROPERTY(QString seekOverlayText READ seekOverlayText NOTIFY overlaysChanged)
    Q_PROPERTY(double seekOverlayOpacity READ seekOverlayOpacity NOTIFY overlaysChanged)
    Q_PROPERTY(int playPauseOverlayState READ playPauseOverlayState NOTIFY overlaysChanged)
    Q_PROPERTY(double playPauseOverlayOpacity READ playPauseOverlayOpacity NOTIFY overlaysChanged)
    Q_PROPERTY(QString volumeOverlayIcon READ volumeOverlayIcon NOTIFY overlaysChanged)
    Q_PROPERTY(QString volumeOverlayText READ volumeOverlayText NOTIFY overlaysChanged)
    Q_PROPERTY(double volumeOverlayOpacity READ volumeOverlayOpacity NOTIFY overlaysChanged)

    // The video output's pixel size as last applied; invalid until the first one.
    Q_PROPERTY(QSize outputSize READ outputSize NOTIFY outputSizeChanged)

public:
    using RefreshAction = std::function<void()>;
    enum class SeekOverlayDirection { backward, forward };
    enum class PlayPauseOverlayState { play, pause };

    ServerMediaVideoPlayerState(ServerMediaItem item, std::optional<QString> mediaCookieHeader, QString serverId,
                                RecordServerMediaViewService recordViewService, RefreshAction onRefresh, bool isAudio,
                                std::unique_ptr<MediaPlayer> handedOverPlayer, QObject *parent = nullptr);
    ~ServerMediaVideoPlayerState() override;

    // A newer copy of the item: another id or cookie opens it again and records a new view.
    void setInputs(const ServerMediaItem &item, const std::optional<QString> &mediaCookieHeader);

    MediaPlayer *player() const { return m_player; }
    bool isAudio() const { return m_isAudio; }
    AnimationController *audioGradient() const { return m_audioGradientController; }
    bool isPlaying() const { return m_isPlaying; }
    bool isBuffering() const { return m_isBuffering; }
    bool isCompleted() const { return m_isCompleted; }
    bool isFullScreen() const { return m_isFullScreen; }
    bool isDragging() const { return m_isDragging; }
    bool hasDuration() const { return m_duration / 1000 > 0; }
    qint64 duration() const { return m_duration; }
    bool viewRecorded() const { return m_viewRecorded; }
    double aspectRatio() const;
    bool showControls() const { return m_showControls; }
    double currentVolume() const { return m_currentVolume; }
    double restoreVolume() const { return m_restoreVolume; }
    QString volumeIcon() const;
    qint64 position() const { return m_position; }
    double playedFraction() const;
    double bufferedFraction() const;
    QString timeString() const { return m_timeString; }
    int seekOverlayDirection() const { return m_seekOverlayDirection ? int(*m_seekOverlayDirection) : -1; }
    QString seekOverlayText() const { return m_seekOverlayText.value_or(QString()); }
    double seekOverlayOpacity() const { return m_seekOverlayOpacity; }
    int playPauseOverlayState() const { return m_playPauseOverlayState ? int(*m_playPauseOverlayState) : -1; }
    double playPauseOverlayOpacity() const { return m_playPauseOverlayOpacity; }
    QString volumeOverlayIcon() const;
    QString volumeOverlayText() const;
    double volumeOverlayOpacity() const { return m_volumeOverlayOpacity; }
    QSize outputSize() const { return m_appliedRenderSize.value_or(QSize()); }

    // Keys (the one early key handler of the view's life), play/pause, taps, full screen.
    bool handleHardwareKeyEvent(const QKeyEvent &event);
    Q_INVOKABLE void togglePlayPause();
    Q_INVOKABLE void toggleMute();
    Q_INVOKABLE void toggleFullScreen();
    Q_INVOKABLE void onVideoTap();
    void seekForward();
    void seekBackward();
    void volumeUp();
    void volumeDown();

    // The controls' hiding: pointer entry and movement reset it, the pointer's exit hides them.
    Q_INVOKABLE void resetControlsTimer();
    Q_INVOKABLE void onMouseExit();
    // A hover report at `scenePosition` (window coordinates): only a pointer that moved resets
    // the timer, as the window also reports a still pointer after frames that change the scene.
    Q_INVOKABLE void onPointerHover(QPointF scenePosition);

    // The seek bar: x within the bar of width `width`.
    Q_INVOKABLE void onDragStart(qreal x, qreal width);
    Q_INVOKABLE void onDragUpdate(qreal x, qreal width);
    Q_INVOKABLE void onDragEnd();

    // The volume slider.
    Q_INVOKABLE void onVolumeDragStart(double value);
    Q_INVOKABLE void onVolumeSliderChanged(double value);
    Q_INVOKABLE void onVolumeDragEnd(double value);

    // The video layer, each time it is laid out: its place (for the pixel ratio and the zoom)
    // and the space it gets.
    Q_INVOKABLE void syncVideoRenderSize(QQuickItem *videoLayer, qreal maxWidth, qreal maxHeight);

signals:
    void changed();
    void positionChanged();
    void bufferChanged();
    void timeStringChanged();
    void overlaysChanged();
    void outputSizeChanged();

private:
    MediaPlayer *makePlayer();
    void initPlayer();
    void subscribe();
    void openMedia(qint64 startUs = 0);
    void recordView();
    static QCoro::Task<void> sendViewRecord(RecordServerMediaViewService service, QString mediaId, QString serverId,
                                            RefreshAction onRefresh);
    void setPosition(qint64 position);
    void onPlaying(bool playing);
    void onCompleted(bool completed);
    void onPosition(qint64 position);
    void onDuration(qint64 duration);
    void onBuffering(bool buffering);
    void onBufferedPosition(qint64 position);
    void onVolume(double volume);
    void onVideoWidth(int width);
    void onVideoHeight(int height);
    void onEngineError();
    void onFullScreenNotifierChanged(bool value);
    void onApplicationStateChanged(Qt::ApplicationState state);
    void applyVideoRenderSize();
    void updateVisualPosition(qreal x, qreal width);
    QCoro::Task<void> finishDrag();
    // Every seek goes through here, so the engine's reports from before it are told apart.
    QFuture<bool> seekEngine(qint64 target);
    QCoro::Task<void> countSeekInFlight(QFuture<bool> taken);
    void setPlayerVolume(double volume);
    void showSeekOverlay(SeekOverlayDirection direction, qint64 step);
    void showVolumeOverlay(double volume);
    void showPlayPauseOverlay(bool play);
    void updateAudioGradientAnimation();
    void setFullScreen(bool fullScreen);

    ServerMediaItem m_item;
    std::optional<QString> m_mediaCookieHeader;
    const QString m_serverId;
    const RecordServerMediaViewService m_recordViewService;
    const RefreshAction m_onRefresh;
    const bool m_isAudio;
    const bool m_wasHandedOver;

    MediaPlayer *m_player = nullptr;
    QList<QMetaObject::Connection> m_subscriptions;
    AnimationController *m_audioGradientController = nullptr;
    QPointer<EarlyKeyDispatcher> m_keyDispatcher;
    EarlyKeyDispatcher::Id m_keyHandler = 0;

    bool m_isPlaying = false;
    bool m_isBuffering = false;
    bool m_isCompleted = false;
    bool m_viewRecorded = false;
    bool m_isFullScreen = false;
    // The item was opened in the player and the engine has not failed it since.
    bool m_isOpened = false;
    qint64 m_duration = 0;
    qint64 m_position = 0;
    qint64 m_buffered = 0;
    QString m_timeString;

    double m_currentVolume;
    double m_restoreVolume;
    double m_adjustStartVolume;
    std::optional<std::chrono::milliseconds> m_lastVolumeKeyTime;
    std::optional<std::chrono::milliseconds> m_lastTapTime;

    std::optional<int> m_videoWidth;
    std::optional<int> m_videoHeight;
    std::optional<QSize> m_pendingRenderSize;
    std::optional<QSize> m_appliedRenderSize;
    ClockTimer m_renderSizeTimer;

    bool m_showControls = true;
    std::optional<QPointF> m_lastHoverPosition;
    ClockTimer m_controlsTimer;
    bool m_isDragging = false;
    // Seeks sent to the engine that it has not yet answered.
    int m_seeksInFlight = 0;
    bool m_wasPlayingBeforeDrag = false;

    std::optional<SeekOverlayDirection> m_seekOverlayDirection;
    std::optional<QString> m_seekOverlayText;
    double m_seekOverlayOpacity = 0;
    ClockTimer m_seekOverlayTimer;
    std::optional<PlayPauseOverlayState> m_playPauseOverlayState;
    double m_playPauseOverlayOpacity = 0;
    ClockTimer m_playPauseOverlayTimer;
    double m_volumeOverlayValue;
    std::optional<QString> m_volumeOverlayText;
    double m_volumeOverlayOpacity = 0;
    ClockTimer m_volumeOverlayTimer;
};
