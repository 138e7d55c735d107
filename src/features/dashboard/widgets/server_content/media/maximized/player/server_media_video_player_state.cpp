/*
 * Keeps the state of the maximized player and passes the user's actions to the media engine. Keys,
 * taps and drags change the shown state and call the engine; the engine's notifications come back
 * through the on... handlers and settle what is shown. Times are in microseconds. While a drag or
 * a seek is under way, reported positions are ignored so that the bar does not jump back. The
 * player is either made here or taken over already running, and in both cases it is destroyed with
 * this state.
 */
#include "server_media_video_player_state.h"

#include <QCoroFuture>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QQuickWindow>

#include <algorithm>
#include <cmath>

#include "core/window/services/window_lifecycle_service.h"
#include "core/window/services/window_manager.h"
#include "core/window/widgets/window_content_scaler.h"
#include "features/dashboard/widgets/server_content/media/maximized/image_viewer/utils/image_zoom.h"
#include "features/dashboard/widgets/server_content/media/maximized/player/utils/player_rules.h"
#include "shared/services/app_hosts.h"
#include "shared/services/volume_settings.h"
#include "shared/utils/unhandled_task.h"
#include "shared/widgets/editable_text_focus.h"

Q_LOGGING_CATEGORY(lcMediaPlayer, "corvalen.media.player")

using namespace std::chrono_literals;

namespace {

// In bytes: 64 × 1024 × 1024 = 67,108,864.
constexpr qint64 kDemuxerBytes = 64 * 1024 * 1024;

// A metadata value as decimal text: a string as it stands, a number as written.
std::optional<QString> metadataText(const std::optional<JsonObject> &metadata, std::string_view key)
{
    if (!metadata)
        return std::nullopt;
    const std::optional<JsonValue> value = metadata->value(key);
    if (!value)
        return std::nullopt;
    if (value->isString())
        return value->toString();
    return QString::fromUtf8(value->toJsonText());
}

} // namespace

// The order of the body matters. initPlayer ends by updating the gradient animation, so its
// controller must exist first, and a handed-over player must be in m_player before makePlayer
// looks for one. Keys and full screen are hooked up last, when the player they act on is there.
ServerMediaVideoPlayerState::ServerMediaVideoPlayerState(ServerMediaItem item, std::optional<QString> mediaCookieHeader, QString serverId,
                                                         RecordServerMediaViewService recordViewService, RefreshAction onRefresh,
                                                         bool isAudio, std::unique_ptr<MediaPlayer> handedOverPlayer, QObject *parent)
    : QObject(parent)
    , m_item(std::move(item))
    , m_mediaCookieHeader(std::move(mediaCookieHeader))
    , m_serverId(std::move(serverId))
    , m_recordViewService(std::move(recordViewService))
    , m_onRefresh(std::move(onRefresh))
    , m_isAudio(isAudio)
    , m_wasHandedOver(bool(handedOverPlayer))
    , m_currentVolume(VolumeSettings::instance().volume())
    , m_restoreVolume(m_currentVolume)
    , m_adjustStartVolume(m_currentVolume)
    , m_volumeOverlayValue(m_currentVolume)
{
    m_timeString = player_rules::timeString(0, 0, false);
    for (ClockTimer *timer : {&m_renderSizeTimer, &m_controlsTimer, &m_seekOverlayTimer, &m_playPauseOverlayTimer, &m_volumeOverlayTimer})
        timer->setSingleShot(true);
    connect(&m_renderSizeTimer, &ClockTimer::timeout, this, &ServerMediaVideoPlayerState::applyVideoRenderSize);
    // The conditions are tested when the timer fires, not when it starts: a player paused or
    // dragged in the meantime keeps its controls.
    connect(&m_controlsTimer, &ClockTimer::timeout, this, [this] {
        if (m_isPlaying && !m_isDragging && m_showControls) {
            m_showControls = false;
            emit changed();
        }
    });
    connect(&m_seekOverlayTimer, &ClockTimer::timeout, this, [this] {
        m_seekOverlayOpacity = 0;
        emit overlaysChanged();
    });
    connect(&m_playPauseOverlayTimer, &ClockTimer::timeout, this, [this] {
        m_playPauseOverlayOpacity = 0;
        emit overlaysChanged();
    });
    connect(&m_volumeOverlayTimer, &ClockTimer::timeout, this, [this] {
        m_volumeOverlayOpacity = 0;
        emit overlaysChanged();
    });

    // Set-up, in order: the gradient, the player, the keys, full screen.
    m_audioGradientController = new AnimationController(this);
    m_audioGradientController->setDuration(3000);
    // Pass after pass while it runs: each ends where the next begins.
    connect(m_audioGradientController, &AnimationController::completed, this, [this] {
        // Checked at the end of each pass, so the chain ends once playback has stopped.
        if (m_isAudio && m_isPlaying)
            m_audioGradientController->forward(0);
    });
    // Ownership passes from the unique_ptr to the parent relation; the destructor still deletes
    // the player itself to fix the moment.
    if (handedOverPlayer) {
        m_player = handedOverPlayer.release();
        m_player->setParent(this);
    }
    initPlayer();
    m_keyDispatcher = &EarlyKeyDispatcher::instance();
    m_keyHandler = m_keyDispatcher->add([this](QKeyEvent &event) { return handleHardwareKeyEvent(event); });
    connect(&WindowLifecycleService::isFullScreenNotifier(), &BoolNotifier::valueChanged, this,
            &ServerMediaVideoPlayerState::onFullScreenNotifierChanged);
    connect(qGuiApp, &QGuiApplication::applicationStateChanged, this, &ServerMediaVideoPlayerState::onApplicationStateChanged);
}

// The order keeps callbacks out of an object that is going away. The full-screen observer is cut
// before the notifier is set to false, the key handler, which captures this object, is removed,
// and the engine's connections end before the engine is deleted.
ServerMediaVideoPlayerState::~ServerMediaVideoPlayerState()
{
    m_audioGradientController->stop();
    disconnect(&WindowLifecycleService::isFullScreenNotifier(), nullptr, this, nullptr);
    if (m_keyDispatcher)
        m_keyDispatcher->remove(m_keyHandler);
    if (m_isFullScreen) {
        WindowLifecycleService::isFullScreenNotifier().setValue(false);
        WindowManager::instance().setFullScreen(false);
    }
    // The timers are members and stop with the state; the subscriptions end before the player,
    // a handed-over one too: it never goes back to its card.
    for (const QMetaObject::Connection &subscription : std::as_const(m_subscriptions))
        disconnect(subscription);
    m_subscriptions.clear();
    delete m_player;
    m_player = nullptr;
}

// Makes a player only when none was handed over; later calls return the same one.
MediaPlayer *ServerMediaVideoPlayerState::makePlayer()
{
    if (!m_player)
        m_player = new MediaPlayer(MediaPlayer::demuxerBuffer(kDemuxerBytes), this);
    return m_player;
}

// A new player gets the saved volume and its cache setting before anything is opened. A
// handed-over one is already playing, and its signals report only later changes, so its present
// state is copied by hand.
void ServerMediaVideoPlayerState::initPlayer()
{
    MediaPlayer *engine = makePlayer();
    subscribe();
    if (!m_wasHandedOver) {
        engine->setVolume(VolumeSettings::instance().volume());
        engine->setMpvProperty(QStringLiteral("cache-pause-wait"), QStringLiteral("4"));
    } else {
        m_isPlaying = engine->isPlaying();
        m_isBuffering = engine->isBuffering();
        m_isCompleted = engine->isCompleted();
        // Read before the position, because setPosition builds the time text from both.
        m_duration = engine->duration();
        setPosition(engine->position());
        m_buffered = engine->bufferedPosition();
        m_currentVolume = engine->volume();
        // A muted player leaves the saved volume as the one to return to.
        if (m_currentVolume > 0)
            m_restoreVolume = m_currentVolume;
        if (engine->videoWidth() > 0)
            m_videoWidth = engine->videoWidth();
        if (engine->videoHeight() > 0)
            m_videoHeight = engine->videoHeight();
        // The card recorded the view of what it opened.
        m_viewRecorded = true;
        m_isOpened = true;
    }
    // A handed-over player keeps its open media; opening it again would interrupt the playback.
    if (!m_wasHandedOver)
        openMedia();
    updateAudioGradientAnimation();
    resetControlsTimer();
}

// The connections are kept so that the destructor can end them one by one before it deletes the
// player.
void ServerMediaVideoPlayerState::subscribe()
{
    MediaPlayer *engine = m_player;
    m_subscriptions = {
        connect(engine, &MediaPlayer::playingChanged, this, &ServerMediaVideoPlayerState::onPlaying),
        connect(engine, &MediaPlayer::completedChanged, this, &ServerMediaVideoPlayerState::onCompleted),
        connect(engine, &MediaPlayer::positionChanged, this, &ServerMediaVideoPlayerState::onPosition),
        connect(engine, &MediaPlayer::durationChanged, this, &ServerMediaVideoPlayerState::onDuration),
        connect(engine, &MediaPlayer::bufferingChanged, this, &ServerMediaVideoPlayerState::onBuffering),
        connect(engine, &MediaPlayer::bufferedPositionChanged, this, &ServerMediaVideoPlayerState::onBufferedPosition),
        connect(engine, &MediaPlayer::volumeChanged, this, &ServerMediaVideoPlayerState::onVolume),
        connect(engine, &MediaPlayer::videoWidthChanged, this, &ServerMediaVideoPlayerState::onVideoWidth),
        connect(engine, &MediaPlayer::videoHeightChanged, this, &ServerMediaVideoPlayerState::onVideoHeight),
        connect(engine, &MediaPlayer::errorOccurred, this, &ServerMediaVideoPlayerState::onEngineError),
    };
}

// Only another item or another cookie opens the media again. A change to the item's other
// properties is stored without disturbing the playback.
void ServerMediaVideoPlayerState::setInputs(const ServerMediaItem &item, const std::optional<QString> &mediaCookieHeader)
{
    const bool reopen = item.id != m_item.id || mediaCookieHeader != m_mediaCookieHeader;
    m_item = item;
    m_mediaCookieHeader = mediaCookieHeader;
    if (!reopen)
        return;
    // Cleared before openMedia, which sends the view record, or the new opening would go
    // unrecorded.
    m_viewRecorded = false;
    openMedia();
    updateAudioGradientAnimation();
}

// --- opening and the view record ---

void ServerMediaVideoPlayerState::openMedia(qint64 startUs)
{
    // m_isOpened is set before the engine answers and taken back by onEngineError. The cookie
    // header is left out when it is missing or empty.
    m_isCompleted = false;
    m_isOpened = true;
    const QString url = QStringLiteral("https://") + AppHosts::cdn() + u'/' + m_item.s3Key;
    QVariantMap headers;
    if (m_mediaCookieHeader && !m_mediaCookieHeader->isEmpty())
        headers.insert(QStringLiteral("Cookie"), *m_mediaCookieHeader);
    m_player->open(url, headers, startUs);
    recordView();
}

// Both opening and playing call this, and the flag lets one record through per opening. An item
// without an id sets the flag too but sends nothing.
void ServerMediaVideoPlayerState::recordView()
{
    if (m_viewRecorded)
        return;
    // Set before the request: a failure is not tried again.
    m_viewRecorded = true;
    if (m_item.id.isEmpty())
        return;
    UnhandledTask::start(sendViewRecord(m_recordViewService, m_item.id, m_serverId, m_onRefresh));
}

// Runs on after the player has gone: the refresh belongs to the dashboard, which checks itself.
QCoro::Task<void> ServerMediaVideoPlayerState::sendViewRecord(RecordServerMediaViewService service, QString mediaId, QString serverId,
                                                              RefreshAction onRefresh)
{
    // The arguments are taken by value and no member is used, so the coroutine has what it needs
    // after this state is destroyed. A failure is only logged.
    try {
        const auto response = co_await service.request(mediaId, serverId);
        // The refresh needs a 2xx status and a view that was counted; an answer that leaves
        // "counted" out is taken as not counted.
        if (response.statusCode >= 200 && response.statusCode <= 299 && response.data.counted.value_or(false) && onRefresh)
            onRefresh();
    } catch (...) {
        qCDebug(lcMediaPlayer).noquote() << "Failed to record video view: " + UnhandledTask::describe(std::current_exception());
    }
}

// --- the engine's notifications ---

void ServerMediaVideoPlayerState::setPosition(qint64 position)
{
    // bufferChanged goes out as well, because bufferedFraction takes the larger of the position
    // and the buffered end.
    if (position != m_position) {
        m_position = position;
        emit positionChanged();
        emit bufferChanged();
    }
    // Made again even when the position is the same, since the duration and the completed flag
    // shape the text too. That is why handlers call setPosition(m_position) after changing one of
    // those.
    const QString text = player_rules::timeString(m_position, m_duration, m_isCompleted);
    if (text != m_timeString) {
        m_timeString = text;
        emit timeStringChanged();
    }
}

// A pause also ends the loading state. Playing from before the end clears the completed flag,
// which would otherwise make onPosition hold the bar at the full duration.
void ServerMediaVideoPlayerState::onPlaying(bool playing)
{
    m_isPlaying = playing;
    if (!playing)
        m_isBuffering = false;
    else if (m_isCompleted && m_position < m_duration)
        m_isCompleted = false;
    emit changed();
    setPosition(m_position);
    updateAudioGradientAnimation();
}

void ServerMediaVideoPlayerState::onCompleted(bool completed)
{
    // The end the engine reached before it took a newer seek is no end of what is shown.
    if (completed && m_seeksInFlight > 0)
        return;
    if (completed) {
        m_isCompleted = true;
        // With a known duration the bar is moved to the exact end, as the last reported position
        // may fall short of it. Without one, only the flag and the time text change.
        if (m_duration > 0) {
            setPosition(m_duration);
            m_isBuffering = false;
            m_isPlaying = false;
        }
        setPosition(m_position);
    }
    emit changed();
    updateAudioGradientAnimation();
}

void ServerMediaVideoPlayerState::onPosition(qint64 position)
{
    // Until the engine has taken the last seek, what it reports is from before it: the shown
    // position stays the one the seek went to.
    if (m_isDragging || m_seeksInFlight > 0)
        return;
    // Movement while loading means that playback has resumed. Whole milliseconds are compared:
    // from 1,000,400 to 1,000,900 both give 1000 and do not count, while 1,001,000 gives 1001 and
    // does. It is worked out before setPosition overwrites the old position.
    const bool moved = m_isBuffering && m_isPlaying && position / 1000 != m_position / 1000;
    // Reaching the duration counts as the end without waiting for completedChanged. The flag is
    // set before setPosition so that the time text is made for a finished file.
    if (!m_isCompleted && m_duration > 0 && position >= m_duration) {
        m_isCompleted = true;
        m_isPlaying = false;
        m_isBuffering = false;
        setPosition(m_duration);
        emit changed();
        updateAudioGradientAnimation();
        return;
    }
    // Once completed, the bar stays at the end whatever the engine still reports.
    setPosition(m_isCompleted ? m_duration : position);
    if (moved) {
        m_isBuffering = false;
        emit changed();
    }
}

// Zero and negative durations are ignored, which keeps the last known one. A completed file moves
// to the new end; otherwise only the time text needs making again.
void ServerMediaVideoPlayerState::onDuration(qint64 duration)
{
    if (duration <= 0)
        return;
    m_duration = duration;
    if (m_isCompleted)
        setPosition(duration);
    else
        setPosition(m_position);
    emit changed();
}

void ServerMediaVideoPlayerState::onBuffering(bool buffering)
{
    if (buffering == m_isBuffering)
        return;
    m_isBuffering = buffering;
    emit changed();
}

void ServerMediaVideoPlayerState::onBufferedPosition(qint64 position)
{
    if (position == m_buffered)
        return;
    m_buffered = position;
    emit bufferChanged();
}

// m_currentVolume follows the engine here and is not set by the methods that ask for a change. A
// volume of 0 is saved but does not replace the one that toggleMute returns to.
void ServerMediaVideoPlayerState::onVolume(double volume)
{
    m_currentVolume = volume;
    if (volume > 0)
        m_restoreVolume = volume;
    emit changed();
    VolumeSettings::instance().save(volume);
}

// Sizes of 0 or less are ignored, so the last known size goes on deciding the layout.
void ServerMediaVideoPlayerState::onVideoWidth(int width)
{
    if (width <= 0 || m_videoWidth == width)
        return;
    m_videoWidth = width;
    emit changed();
}

void ServerMediaVideoPlayerState::onVideoHeight(int height)
{
    if (height <= 0 || m_videoHeight == height)
        return;
    m_videoHeight = height;
    emit changed();
}

// A file that cannot be played ends the loading: no spinner stays, and the next play opens it
// again instead of playing nothing.
void ServerMediaVideoPlayerState::onEngineError()
{
    // While this is false the seeks move only the bar, and togglePlayPause opens the file at the
    // position shown there.
    m_isOpened = false;
    m_isBuffering = false;
    m_isPlaying = false;
    emit changed();
    updateAudioGradientAnimation();
}

// Audio plays on in the background. Nothing here resumes the video when the application comes
// back.
void ServerMediaVideoPlayerState::onApplicationStateChanged(Qt::ApplicationState state)
{
    // Only a suspended or hidden application: an inactive window still shows its video.
    if (!m_isAudio && m_isPlaying && (state == Qt::ApplicationSuspended || state == Qt::ApplicationHidden))
        m_player->pause();
}

// --- the player box and the video output ---

double ServerMediaVideoPlayerState::aspectRatio() const
{
    // The size kept from the notifications comes first, then the engine's present one. If neither
    // is known this stays an invalid size, and the item's metadata is passed along in either case.
    QSizeF reported;
    if (m_videoWidth && m_videoHeight && *m_videoWidth > 0 && *m_videoHeight > 0)
        reported = QSizeF(*m_videoWidth, *m_videoHeight);
    else if (m_player->videoWidth() > 0 && m_player->videoHeight() > 0)
        reported = QSizeF(m_player->videoWidth(), m_player->videoHeight());
    const std::optional<JsonObject> metadata = m_item.metadata();
    return image_zoom::aspectRatio(reported, metadataText(metadata, "width"), metadataText(metadata, "height"));
}

// Compares with the size last asked for, not the one applied, so repeated layout passes with the
// same result do not restart the wait. Requests at 0, 50 and 100 ms after a first size has been
// applied lead to one change at about 300 ms.
void ServerMediaVideoPlayerState::syncVideoRenderSize(QQuickItem *videoLayer, qreal maxWidth, qreal maxHeight)
{
    if (!m_videoWidth || !m_videoHeight || !videoLayer)
        return;
    const qreal dpr = videoLayer->window() ? videoLayer->window()->effectiveDevicePixelRatio() : 1.0;
    const std::optional<QSize> size =
        player_rules::videoOutputSize(*m_videoWidth, *m_videoHeight, maxWidth, maxHeight, dpr, WindowContentScaler::scaleOf(videoLayer));
    if (!size || size == m_pendingRenderSize)
        return;
    m_pendingRenderSize = size;
    m_renderSizeTimer.stop();
    if (!m_appliedRenderSize) {
        // Right after the current frame: the layout that asked is still under way.
        QMetaObject::invokeMethod(this, &ServerMediaVideoPlayerState::applyVideoRenderSize, Qt::QueuedConnection);
    } else {
        // While the space keeps changing (a resize, the panel's slide), once after it settles.
        m_renderSizeTimer.start(200ms);
    }
}

void ServerMediaVideoPlayerState::applyVideoRenderSize()
{
    // Several queued calls can arrive before the first size is applied; those after the first find
    // nothing left to do.
    if (!m_pendingRenderSize || m_pendingRenderSize == m_appliedRenderSize)
        return;
    m_appliedRenderSize = m_pendingRenderSize;
    emit outputSizeChanged();
    // A paused frame is drawn again at the new size.
    if (!m_isPlaying && !m_isCompleted && m_isOpened)
        seekEngine(m_player->position());
}

// --- seeks ---

QFuture<bool> ServerMediaVideoPlayerState::seekEngine(qint64 target)
{
    // The engine's seek goes through here so that it is counted. A QCoro task runs at once up to
    // its first await, so the counter is already raised when this returns and onPosition ignores
    // older reports from then on.
    QFuture<bool> taken = m_player->seek(target);
    UnhandledTask::start(countSeekInFlight(taken));
    return taken;
}

QCoro::Task<void> ServerMediaVideoPlayerState::countSeekInFlight(QFuture<bool> taken)
{
    QPointer<ServerMediaVideoPlayerState> self(this);
    // A counter and not a flag, because seeks overlap: two quick ones give 2, and when the first
    // is taken the remaining 1 still holds back old positions.
    ++m_seeksInFlight;
    co_await taken;
    if (self)
        --m_seeksInFlight;
}

// --- keys ---

bool ServerMediaVideoPlayerState::handleHardwareKeyEvent(const QKeyEvent &event)
{
    // Keys belong to a text field while one has the focus. True means that the key was handled
    // here.
    if (event.type() != QEvent::KeyPress || editable_text_focus::hasFocus())
        return false;
    // Holding Space, F or M acts once, as a repeat would flip the state back and forth. The arrow
    // keys below do accept repeats.
    if (!event.isAutoRepeat()) {
        switch (event.key()) {
        case Qt::Key_Space:
            togglePlayPause();
            return true;
        case Qt::Key_F:
            // F counts as handled for audio too, though it does nothing there.
            if (!m_isAudio)
                toggleFullScreen();
            return true;
        case Qt::Key_M:
            toggleMute();
            return true;
        default:
            break;
        }
    }
    switch (event.key()) {
    case Qt::Key_Up:
        volumeUp();
        return true;
    case Qt::Key_Down:
        volumeDown();
        return true;
    case Qt::Key_Left:
        seekBackward();
        return true;
    case Qt::Key_Right:
        seekForward();
        return true;
    default:
        return false;
    }
}

// Does nothing while the duration is unknown or the end is reached. The shown position moves first
// and the engine follows; while the seek is in flight onPosition leaves the new place alone.
void ServerMediaVideoPlayerState::seekForward()
{
    if (m_duration == 0 || m_isCompleted || m_position >= m_duration)
        return;
    const qint64 step = player_rules::getSeekStep(m_duration);
    qint64 target = m_position + step;
    // At 55 s of 60 s, a step of 10 s would reach 65 s; the target becomes 60 s and the file
    // counts as completed. The flag is set before setPosition, which reads it for the time text.
    const bool atEnd = target >= m_duration;
    if (atEnd) {
        target = m_duration;
        m_isCompleted = true;
        m_isPlaying = false;
        m_isBuffering = false;
    }
    setPosition(target);
    emit changed();
    // Paused before the seek, so that the engine does not try to play on from the end.
    if (atEnd)
        m_player->pause();
    if (m_isOpened)
        seekEngine(target);
    resetControlsTimer();
    showSeekOverlay(SeekOverlayDirection::forward, step);
    if (atEnd)
        updateAudioGradientAnimation();
}

// Unlike seekForward this also works on a completed file and takes it out of that state, but it
// does not start playback. At 3 s a step of 10 s stops at 0.
void ServerMediaVideoPlayerState::seekBackward()
{
    if (m_duration == 0)
        return;
    const qint64 step = player_rules::getSeekStep(m_duration);
    const qint64 target = std::max<qint64>(m_position - step, 0);
    if (m_isCompleted && target < m_duration)
        m_isCompleted = false;
    setPosition(target);
    emit changed();
    if (m_isOpened)
        seekEngine(target);
    resetControlsTimer();
    showSeekOverlay(SeekOverlayDirection::backward, step);
}

// --- volume ---

void ServerMediaVideoPlayerState::setPlayerVolume(double volume)
{
    // Only asks the engine; m_currentVolume changes when onVolume hears back. The overlay shows
    // the requested value at once.
    m_player->setVolume(volume);
    resetControlsTimer();
    showVolumeOverlay(volume);
}

// Steps by 5 and stops at 100, so 98 goes to 100. The result also becomes the starting point for a
// later volumeDown in the same run of presses.
void ServerMediaVideoPlayerState::volumeUp()
{
    m_lastVolumeKeyTime = player_rules::monotonicNow();
    const double volume = std::clamp(m_currentVolume + 5, 0.0, 100.0);
    if (volume > 0)
        m_restoreVolume = m_adjustStartVolume = volume;
    setPlayerVolume(volume);
}

// Presses no more than 500 ms apart form one adjustment, and the volume before its first press is
// remembered. From 12 the presses give 7, 2 and 0; at 0 the volume to restore becomes 12, so that
// unmuting does not return to a barely audible 2.
void ServerMediaVideoPlayerState::volumeDown()
{
    const std::chrono::milliseconds now = player_rules::monotonicNow();
    if ((!m_lastVolumeKeyTime || now - *m_lastVolumeKeyTime > 500ms) && m_currentVolume > 0)
        m_adjustStartVolume = m_currentVolume;
    m_lastVolumeKeyTime = now;
    const double volume = std::clamp(m_currentVolume - 5, 0.0, 100.0);
    if (volume > 0)
        m_restoreVolume = volume;
    else if (m_adjustStartVolume > 0)
        m_restoreVolume = m_adjustStartVolume;
    setPlayerVolume(volume);
}

// At 40 this mutes and remembers 40, and the next call brings it back. If no earlier volume above
// 0 is known, it goes to 5.
void ServerMediaVideoPlayerState::toggleMute()
{
    double volume = 0;
    if (m_currentVolume > 0)
        m_restoreVolume = m_adjustStartVolume = m_currentVolume;
    else
        volume = m_restoreVolume > 0 ? m_restoreVolume : 5;
    setPlayerVolume(volume);
}

void ServerMediaVideoPlayerState::onVolumeDragStart(double value)
{
    // Keeps the volume from before the drag. Dragging from 60 through 10 down to 0 then restores
    // 60 and not the last value passed on the way.
    if (m_currentVolume > 0)
        m_adjustStartVolume = m_currentVolume;
    showVolumeOverlay(value);
}

void ServerMediaVideoPlayerState::onVolumeSliderChanged(double value)
{
    if (value > 0)
        m_restoreVolume = value;
    else if (m_adjustStartVolume > 0)
        m_restoreVolume = m_adjustStartVolume;
    setPlayerVolume(value);
}

void ServerMediaVideoPlayerState::onVolumeDragEnd(double value)
{
    // A drag that ends above 0 makes that value the new one to restore and the start of the next
    // adjustment.
    if (value == 0 && m_adjustStartVolume > 0)
        m_restoreVolume = m_adjustStartVolume;
    else if (value > 0)
        m_restoreVolume = m_adjustStartVolume = value;
    showVolumeOverlay(value);
}

QString ServerMediaVideoPlayerState::volumeIcon() const
{
    return player_rules::volumeIcon(m_currentVolume);
}

QString ServerMediaVideoPlayerState::volumeOverlayIcon() const
{
    return player_rules::volumeIcon(m_volumeOverlayValue);
}

// Until an overlay has been shown there is no text of its own, and the current volume stands in.
QString ServerMediaVideoPlayerState::volumeOverlayText() const
{
    return m_volumeOverlayText.value_or(player_rules::volumeText(m_currentVolume));
}

// --- play, pause, taps ---

void ServerMediaVideoPlayerState::togglePlayPause()
{
    // Shows the action being taken, so it must read m_isPlaying before anything below can change
    // it.
    showPlayPauseOverlay(!m_isPlaying);
    if (m_isPlaying) {
        m_player->pause();
    } else if (!m_isOpened) {
        // The engine failed the file: open it again, at the position the bar shows.
        m_isBuffering = true;
        emit changed();
        // With an unknown duration, or at the end, the file opens from 0.
        openMedia(m_position < m_duration ? m_position : 0);
    } else {
        // Playing a finished file starts it over. The flag is cleared and the seek sent before
        // play, or the engine would be told to play at its end.
        if (m_isCompleted || (m_duration > 0 && m_position >= m_duration)) {
            m_isCompleted = false;
            seekEngine(0);
        }
        // Shows loading until onPosition sees the playback move or the engine reports that
        // buffering is over.
        m_isBuffering = true;
        emit changed();
        m_player->play();
        recordView();
    }
    resetControlsTimer();
    updateAudioGradientAnimation();
}

void ServerMediaVideoPlayerState::onVideoTap()
{
    // A tap acts at once instead of waiting for a possible second one. A second tap within 300 ms
    // toggles play again and also switches full screen. Resetting the time makes a third tap a new
    // first one: taps at 0, 200 and 400 ms switch full screen only at 200.
    const std::chrono::milliseconds now = player_rules::monotonicNow();
    if (!m_lastTapTime || now - *m_lastTapTime > 300ms) {
        m_lastTapTime = now;
    } else {
        m_lastTapTime.reset();
        if (!m_isAudio)
            toggleFullScreen();
    }
    togglePlayPause();
}

// --- full screen ---

void ServerMediaVideoPlayerState::toggleFullScreen()
{
    if (m_isAudio)
        return;
    WindowManager &windowManager = WindowManager::instance();
    const bool target = !windowManager.isFullScreen();
    // Told first: the title bar hides, and this player's own observer moves the video.
    WindowLifecycleService::isFullScreenNotifier().setValue(target);
    windowManager.setFullScreen(target);
    // Does nothing if the observer has already taken over the value from the notifier.
    setFullScreen(target);
    resetControlsTimer();
}

// Takes over changes made elsewhere. It updates only this state and leaves the window alone, since
// whoever set the notifier is in charge of that.
void ServerMediaVideoPlayerState::onFullScreenNotifierChanged(bool value)
{
    if (m_isAudio || value == m_isFullScreen)
        return;
    setFullScreen(value);
}

void ServerMediaVideoPlayerState::setFullScreen(bool fullScreen)
{
    if (fullScreen == m_isFullScreen)
        return;
    m_isFullScreen = fullScreen;
    emit changed();
}

// --- controls ---

void ServerMediaVideoPlayerState::resetControlsTimer()
{
    // Shows the controls and gives them another 3 seconds. It runs when paused too; the timeout
    // then leaves them visible.
    m_controlsTimer.stop();
    if (!m_showControls) {
        m_showControls = true;
        emit changed();
    }
    m_controlsTimer.start(3000ms);
}

// A hover at the same place is not a movement; without this test, repeated events from a resting
// pointer would keep the controls up.
void ServerMediaVideoPlayerState::onPointerHover(QPointF scenePosition)
{
    if (m_lastHoverPosition == scenePosition)
        return;
    m_lastHoverPosition = scenePosition;
    resetControlsTimer();
}

void ServerMediaVideoPlayerState::onMouseExit()
{
    // Forgotten so that coming back at the same point counts as a movement.
    m_lastHoverPosition.reset();
    if (m_isPlaying && !m_isDragging && m_showControls) {
        m_showControls = false;
        emit changed();
    }
}

// --- the seek bar ---

double ServerMediaVideoPlayerState::playedFraction() const
{
    return player_rules::fillFraction(m_position, m_duration, m_isCompleted);
}

double ServerMediaVideoPlayerState::bufferedFraction() const
{
    // The buffered part reaches at least as far as the played one: after a seek to 50 s with 30 s
    // buffered, it is drawn up to 50 s.
    return player_rules::bufferFillFraction(std::max(m_position, m_buffered), m_duration, m_isCompleted);
}

// A duration under one millisecond counts as unknown. Whether the file was playing is noted once,
// before the pause, so a second start during the same drag does not overwrite it with the paused
// state.
void ServerMediaVideoPlayerState::onDragStart(qreal x, qreal width)
{
    if (m_duration / 1000 == 0)
        return;
    if (!m_isDragging) {
        m_isDragging = true;
        m_wasPlayingBeforeDrag = m_isPlaying;
        if (m_isPlaying)
            m_player->pause();
    }
    updateVisualPosition(x, width);
}

void ServerMediaVideoPlayerState::onDragUpdate(qreal x, qreal width)
{
    if (m_duration / 1000 != 0)
        updateVisualPosition(x, width);
}

void ServerMediaVideoPlayerState::updateVisualPosition(qreal x, qreal width)
{
    // Works in whole milliseconds. In a file of 90 s, x = 150 of a width of 600 gives 0.25, so
    // 22,500 ms and a position of 22,500,000. A bar without width gives 0. The engine is not asked
    // to seek until the drag ends.
    const double fraction = width > 0 ? std::clamp(x / width, 0.0, 1.0) : 0.0;
    const qint64 ms = std::llround(double(m_duration / 1000) * fraction);
    m_isCompleted = fraction >= 1;
    setPosition(ms * 1000);
    emit changed();
}

void ServerMediaVideoPlayerState::onDragEnd()
{
    if (m_isDragging)
        UnhandledTask::start(finishDrag());
}

// Sends the one seek of the drag and resumes only if the file was playing and was not dropped at
// the end. Dropping the drag flag is covered by the seek counter, which goes on blocking old
// positions until the seek is taken.
QCoro::Task<void> ServerMediaVideoPlayerState::finishDrag()
{
    QPointer<ServerMediaVideoPlayerState> self(this);
    m_isDragging = false;
    const bool resume = std::exchange(m_wasPlayingBeforeDrag, false);
    // Decided before the await, so the outcome depends on where the bar was released.
    const bool atEnd = m_duration > 0 && m_position >= m_duration;
    if (resume && !atEnd)
        m_isBuffering = true;
    emit changed();
    if (m_isOpened)
        co_await seekEngine(m_position);
    // The view may have closed while the engine took the seek.
    if (!self)
        co_return;
    if (resume && !atEnd) {
        m_player->play();
    } else {
        // Ends the loading state, as no playback follows that would clear it.
        m_isBuffering = false;
        if (atEnd) {
            m_isCompleted = true;
            m_isPlaying = false;
        }
        emit changed();
    }
    resetControlsTimer();
    updateAudioGradientAnimation();
}

// --- overlays and the audio gradient ---

void ServerMediaVideoPlayerState::showSeekOverlay(SeekOverlayDirection direction, qint64 step)
{
    // Stopped and started again, so quick seeks keep one overlay visible until a second after the
    // last. A step of 10,000,000 is shown as "10s".
    m_seekOverlayTimer.stop();
    m_seekOverlayDirection = direction;
    m_seekOverlayText = QString::number(step / 1'000'000) + u's';
    m_seekOverlayOpacity = 1;
    emit overlaysChanged();
    m_seekOverlayTimer.start(1000ms);
}

void ServerMediaVideoPlayerState::showVolumeOverlay(double volume)
{
    m_volumeOverlayTimer.stop();
    m_volumeOverlayValue = volume;
    m_volumeOverlayText = player_rules::volumeText(volume);
    m_volumeOverlayOpacity = 1;
    emit overlaysChanged();
    m_volumeOverlayTimer.start(1000ms);
}

// Hides after 500 ms, half as long as the other two overlays, through the timeout connected in the
// constructor.
void ServerMediaVideoPlayerState::showPlayPauseOverlay(bool play)
{
    m_playPauseOverlayTimer.stop();
    m_playPauseOverlayState = play ? PlayPauseOverlayState::play : PlayPauseOverlayState::pause;
    m_playPauseOverlayOpacity = 1;
    emit overlaysChanged();
    m_playPauseOverlayTimer.start(500ms);
}

// Brings the animation in line with the playback, and is called wherever m_isPlaying may have
// changed. Because it looks at the running state first, repeated calls do not restart a pass.
void ServerMediaVideoPlayerState::updateAudioGradientAnimation()
{
    const bool running = m_audioGradientController->isRunning();
    if (m_isAudio && m_isPlaying) {
        // A controller that stands at 1 has no way left to run, so it begins again from 0.
        if (!running)
            m_audioGradientController->forward(m_audioGradientController->value() >= 1 ? 0 : -1);
    } else if (running) {
        m_audioGradientController->stop();
    }
}
