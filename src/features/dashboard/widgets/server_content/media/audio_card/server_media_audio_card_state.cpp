/*
 * Runs the playback of one inline audio card. The engine player is made on first use; its signals
 * are folded into plain fields, and changed() tells the bindings to read them again, while clicks,
 * drags and keys go the other way through methods that call the engine. m_isOpened says whether
 * that engine has media: until it does, seeks only move m_position, and openPlayer() starts from
 * there. All cards share liveCards and lastStarted, which decide who answers the keys and which
 * players are released when an item is handed over. retire() takes a card out of both.
 */
#include "server_media_audio_card_state.h"

#include <QCoroFuture>
#include <QJSValue>
#include <QKeyEvent>
#include <QQuickItem>

#include <algorithm>
#include <cmath>

#include "core/frame/app_frame.h"
#include "features/dashboard/widgets/server_content/media/maximized/player/utils/player_rules.h"
#include "shared/services/volume_settings.h"
#include "shared/utils/unhandled_task.h"
#include "shared/widgets/editable_text_focus.h"

Q_LOGGING_CATEGORY(lcAudioCard, "corvalen.media.audiocard")

using namespace std::chrono_literals;

namespace {

constexpr qint64 kDemuxerBytes = 32 * 1024 * 1024;

// Plain data: pointers to the live card states, which add and remove themselves.
QList<ServerMediaAudioCardState *> liveCards;
// Set by togglePlayPause() and left in place by a pause, so the space key can resume the same
// card. retire() clears it, which keeps it from pointing at a card that is gone.
ServerMediaAudioCardState *lastStarted = nullptr;

} // namespace

// The initializers lean on the header's declaration order: m_duration reads m_inputs after the
// move has filled it, and the last two volumes copy m_currentVolume. A negative duration becomes
// 0, which stands for an unknown length.
ServerMediaAudioCardState::ServerMediaAudioCardState(Inputs inputs, QObject *parent)
    : QObject(parent)
    , m_inputs(std::move(inputs))
    , m_duration(std::max<qint64>(m_inputs.duration, 0))
    , m_currentVolume(VolumeSettings::instance().volume())
    , m_restoreVolume(m_currentVolume)
    , m_adjustStartVolume(m_currentVolume)
{
    liveCards.append(this);
    m_keyDispatcher = &EarlyKeyDispatcher::instance();
    // The handler captures this, so the id must be kept for retire() to remove it before the card
    // is destroyed.
    m_keyHandler = m_keyDispatcher->add([this](QKeyEvent &event) { return handleHardwareKeyEvent(event); });
}

ServerMediaAudioCardState::~ServerMediaAudioCardState()
{
    retire();
}

void ServerMediaAudioCardState::retire()
{
    // The destructor calls this too, so a card retired earlier passes through here twice; only the
    // first pass does the work.
    if (std::exchange(m_retired, true))
        return;
    // The QPointer is null if the dispatcher was destroyed before the card.
    if (m_keyDispatcher)
        m_keyDispatcher->remove(m_keyHandler);
    liveCards.removeAll(this);
    if (lastStarted == this)
        lastStarted = nullptr;
    disposePlayer();
    m_isOpened = false;
    m_isPlaying = false;
    m_isLoading = false;
    emit changed();
}

QList<ServerMediaAudioCardState *> ServerMediaAudioCardState::cards()
{
    return liveCards;
}

ServerMediaAudioCardState *ServerMediaAudioCardState::activeCard()
{
    return lastStarted;
}

void ServerMediaAudioCardState::setInputs(Inputs inputs)
{
    // Only the source, its cookie and the length decide whether playback restarts. The ids and
    // callbacks are stored either way, so a playing card goes on with the new callbacks.
    const bool same = inputs.mediaUrl == m_inputs.mediaUrl && inputs.cookieHeader == m_inputs.cookieHeader
                      && inputs.duration == m_inputs.duration;
    m_inputs = std::move(inputs);
    if (same)
        return;
    m_isOpened = false;
    // Another source or length may be counted as a view again.
    m_viewRecorded = false;
    m_isCompleted = false;
    // The engine is stopped but kept, and the next play opens the new media in it. The fields are
    // reset after the stop, so whatever its signals write during the call is overwritten.
    if (m_player)
        m_player->stop();
    m_position = 0;
    m_duration = std::max<qint64>(m_inputs.duration, 0);
    m_isPlaying = false;
    m_isLoading = false;
    emit changed();
}

void ServerMediaAudioCardState::setShown(bool shown)
{
    if (shown == m_shown)
        return;
    m_shown = shown;
    emit shownChanged();
}

double ServerMediaAudioCardState::playedFraction() const
{
    return player_rules::fillPercentage(m_position, m_duration, m_isCompleted);
}

QString ServerMediaAudioCardState::timeText() const
{
    return player_rules::timeString(m_position, m_duration, m_isCompleted);
}

QString ServerMediaAudioCardState::volumeIcon() const
{
    return player_rules::volumeIcon(m_currentVolume);
}

QString ServerMediaAudioCardState::volumeText() const
{
    return player_rules::volumeText(m_currentVolume);
}

// --- the player ---

MediaPlayer *ServerMediaAudioCardState::player()
{
    // A volume change also comes through here, so a card can have an engine while m_isOpened is
    // still false.
    if (!m_player)
        createPlayer();
    return m_player;
}

void ServerMediaAudioCardState::createPlayer()
{
    m_player = new MediaPlayer(MediaPlayer::demuxerBuffer(kDemuxerBytes), this);
    // Set before the connections exist, so a signal raised by this call is not saved back to the
    // shared settings.
    m_player->setVolume(VolumeSettings::instance().volume());
    MediaPlayer *engine = m_player;
    m_subscriptions = {
        connect(engine, &MediaPlayer::volumeChanged, this,
                [this](double volume) {
                    m_currentVolume = volume;
                    // Zero is not remembered: going from 40 to 0 leaves 40 as the level to
                    // restore.
                    if (volume > 0)
                        m_restoreVolume = volume;
                    emit changed();
                    VolumeSettings::instance().save(volume);
                }),
        connect(engine, &MediaPlayer::playingChanged, this,
                [this](bool playing) {
                    m_isPlaying = playing;
                    // A stop ends the loading as well. A start before the end takes back an
                    // earlier completion, so positions are followed again.
                    if (!playing)
                        m_isLoading = false;
                    else if (m_isCompleted && m_position < m_duration)
                        m_isCompleted = false;
                    emit changed();
                }),
        connect(engine, &MediaPlayer::completedChanged, this,
                [this](bool completed) {
                    // Only the arrival at the end matters here; m_isCompleted is cleared by the
                    // play, seek and drag code.
                    if (!completed)
                        return;
                    m_isCompleted = true;
                    // With an unknown length there is no end to pin the position to, so only the
                    // completed flag changes.
                    if (m_duration > 0) {
                        m_position = m_duration;
                        m_isLoading = false;
                        m_isPlaying = false;
                    }
                    emit changed();
                }),
        connect(engine, &MediaPlayer::positionChanged, this,
                [this](qint64 position) {
                    // During a drag m_position belongs to the pointer; the engine's reports would
                    // pull the bar back.
                    if (m_isDragging)
                        return;
                    // Loading ends once the position moves into another whole thousand: 1200 to
                    // 1900 keeps it, 1900 to 2000 ends it.
                    if (m_isLoading && m_isPlaying && position / 1000 != m_position / 1000)
                        m_isLoading = false;
                    if (!m_isCompleted) {
                        // Without a known length any position is taken. Otherwise a report at or
                        // past the end is pinned: with a duration of 5000, a position of 5003 is
                        // stored as 5000 and completes the card.
                        if (m_duration < 1 || position < m_duration) {
                            m_position = position;
                        } else {
                            m_position = m_duration;
                            m_isCompleted = true;
                            m_isPlaying = false;
                            m_isLoading = false;
                        }
                    }
                    emit changed();
                }),
        connect(engine, &MediaPlayer::durationChanged, this,
                [this](qint64 duration) {
                    m_duration = duration;
                    // A finished card stays at the end when the engine corrects the length.
                    if (m_isCompleted)
                        m_position = duration;
                    emit changed();
                }),
        connect(engine, &MediaPlayer::bufferingChanged, this,
                [this](bool buffering) {
                    m_isLoading = buffering;
                    emit changed();
                }),
        // A file that cannot be played ends the loading; the next play opens it again.
        connect(engine, &MediaPlayer::errorOccurred, this,
                [this] {
                    // m_position is left alone, so the next openPlayer() can start where playback
                    // failed.
                    m_isOpened = false;
                    m_isLoading = false;
                    m_isPlaying = false;
                    emit changed();
                }),
    };
}

void ServerMediaAudioCardState::openPlayer()
{
    m_isOpened = true;
    m_isCompleted = false;
    QString source = m_inputs.mediaUrl;
    QVariantMap headers;
    if (source.startsWith(QLatin1String("assets/")))
        source = QStringLiteral("asset:///") + source;
    else if (m_inputs.cookieHeader)
        headers.insert(QStringLiteral("Cookie"), *m_inputs.cookieHeader);
    // A position chosen before the media was opened (a drag, an arrow) is where it starts.
    const qint64 start = m_position > 0 && m_position < m_duration ? m_position : 0;
    // With a duration of 60000, a stored position of 20000 opens there, while 60000 starts from 0.
    // An unknown duration starts from 0 too, since no positive position lies below it.
    player()->open(source, headers, start);
}

void ServerMediaAudioCardState::recordView()
{
    // The flag is set before the request is sent, so pausing and resuming sends no second one, and
    // a failed request is not repeated. setInputs() clears it for a new source.
    if (m_viewRecorded)
        return;
    m_viewRecorded = true;
    UnhandledTask::start(sendViewRecord(m_inputs.recordViewService, m_inputs.mediaId, m_inputs.serverId, m_inputs.onViewRecorded));
}

// Runs on after the card has gone: the count belongs to the grid's model, which its action guards.
QCoro::Task<void> ServerMediaAudioCardState::sendViewRecord(RecordServerMediaViewService service, QString mediaId, QString serverId,
                                                            std::function<void()> onViewRecorded)
{
    // The arguments are taken by value and no member is used, so the coroutine's own frame keeps
    // everything it needs across the wait.
    try {
        const auto response = co_await service.request(mediaId, serverId);
        // An answer that leaves out the counted field is treated as not counted.
        if (response.statusCode >= 200 && response.statusCode <= 299 && response.data.counted.value_or(false) && onViewRecorded)
            onViewRecorded();
    } catch (...) {
        qCDebug(lcAudioCard).noquote() << "Failed to record audio view: " + UnhandledTask::describe(std::current_exception());
    }
}

void ServerMediaAudioCardState::disposePlayer()
{
    // Disconnected before the delete, so nothing the engine emits while it is destroyed can change
    // the card's fields.
    for (const QMetaObject::Connection &subscription : std::as_const(m_subscriptions))
        disconnect(subscription);
    m_subscriptions.clear();
    delete m_player;
    m_player = nullptr;
}

void ServerMediaAudioCardState::resetPlaybackState()
{
    // The duration, the volumes and m_viewRecorded are kept, so playing again after a release
    // records no second view.
    m_isOpened = false;
    m_isCompleted = false;
    m_position = 0;
    m_isPlaying = false;
    m_isLoading = false;
    emit changed();
}

void ServerMediaAudioCardState::release()
{
    // An engine made only for a volume change has no media open and stays.
    if (!m_isOpened)
        return;
    disposePlayer();
    resetPlaybackState();
}

std::unique_ptr<MediaPlayer> ServerMediaAudioCardState::handOverPlayer()
{
    if (!m_isOpened || !m_player)
        return nullptr;
    // A finished player is disposed of instead of handed over, and the caller gets none.
    if (m_isCompleted) {
        release();
        return nullptr;
    }
    m_subscriptions.clear();
    // m_player is emptied before changed() goes out, so the card no longer counts the engine as
    // its own, and a later player() call makes a new one.
    MediaPlayer *player = std::exchange(m_player, nullptr);
    resetPlaybackState();
    return player->handOver(this);
}

std::unique_ptr<MediaPlayer> ServerMediaAudioCard::releaseAll(const QString &mediaId)
{
    std::unique_ptr<MediaPlayer> handed;
    // A copy: a card may change while it is walked.
    const QList<ServerMediaAudioCardState *> cards = liveCards;
    for (ServerMediaAudioCardState *card : cards) {
        // Releasing a card emits changed(), and what runs on that may destroy other cards. The
        // pointer is looked up in the live list before it is followed.
        if (!liveCards.contains(card))
            continue;
        if (card->mediaId() == mediaId)
            handed = card->handOverPlayer();
        else if (card->isOpened())
            card->release();
    }
    return handed;
}

// --- play, volume, seeking ---

void ServerMediaAudioCardState::togglePlayPause()
{
    // The shared volume may have changed in another player; a muted card stays muted.
    if (m_currentVolume > 0)
        player()->setVolume(VolumeSettings::instance().volume());
    // Set before the pause branch too, so either use of the button gives this card the keys.
    lastStarted = this;
    if (m_isOpened) {
        if (m_isPlaying) {
            m_player->pause();
            return;
        }
        // Starting again from the end rewinds first. The completed flag has to go before that,
        // because the position handler stores nothing while it is set.
        if (m_isCompleted || (m_duration > 0 && m_position >= m_duration)) {
            m_isCompleted = false;
            m_player->seek(0);
        }
        m_isLoading = true;
        emit changed();
        m_player->play();
    } else {
        m_isLoading = true;
        emit changed();
        openPlayer();
    }
    // A resume reaches this as well as a first play; a pause has already returned.
    recordView();
    if (m_inputs.onDismissNew)
        m_inputs.onDismissNew();
}

void ServerMediaAudioCardState::applyVolume(double volume)
{
    // Dragging from 60 through 30 to 0 stores 30 on the way, then at 0 goes back to the 60 noted
    // by onVolumeDragStart(), so unmuting returns to the level before the drag.
    if (volume > 0)
        m_restoreVolume = volume;
    else if (m_adjustStartVolume > 0)
        m_restoreVolume = m_adjustStartVolume;
    player()->setVolume(volume);
}

void ServerMediaAudioCardState::onVolumeDragStart()
{
    // A drag that starts while muted keeps the older level.
    if (m_currentVolume > 0)
        m_adjustStartVolume = m_currentVolume;
}

void ServerMediaAudioCardState::onVolumeDragEnd(double volume)
{
    if (volume > 0)
        m_adjustStartVolume = volume;
}

void ServerMediaAudioCardState::toggleMute()
{
    if (m_currentVolume > 0) {
        m_restoreVolume = m_adjustStartVolume = m_currentVolume;
        player()->setVolume(0);
    } else {
        // 5 is the fallback when no level above zero is known, as for a card made while the shared
        // volume was 0.
        player()->setVolume(m_restoreVolume > 0 ? m_restoreVolume : 5);
    }
}

void ServerMediaAudioCardState::volumeUp()
{
    m_lastVolumeKeyTime = player_rules::monotonicNow();
    const double volume = std::clamp(m_currentVolume + 5, 0.0, 100.0);
    if (volume > 0)
        m_adjustStartVolume = volume;
    applyVolume(volume);
}

void ServerMediaAudioCardState::volumeDown()
{
    const std::chrono::milliseconds now = player_rules::monotonicNow();
    // A press more than 500 ms after the last volume key begins a new run and notes its level.
    // Quick presses from 20 through 15, 10 and 5 to 0 keep 20, which is what unmuting then
    // restores.
    if ((!m_lastVolumeKeyTime || now - *m_lastVolumeKeyTime > 500ms) && m_currentVolume > 0)
        m_adjustStartVolume = m_currentVolume;
    m_lastVolumeKeyTime = now;
    applyVolume(std::clamp(m_currentVolume - 5, 0.0, 100.0));
}

qint64 ServerMediaAudioCardState::getSeekStep() const
{
    return player_rules::getSeekStep(m_duration);
}

void ServerMediaAudioCardState::seekForward()
{
    if (m_duration == 0 || m_isCompleted || m_position >= m_duration)
        return;
    qint64 target = m_position + getSeekStep();
    // A step past the end finishes the card at once without waiting for the engine: with a
    // duration of 60000 and a step of 5000, 58000 goes to 60000.
    if (target >= m_duration) {
        target = m_duration;
        m_isCompleted = true;
        m_isPlaying = false;
        m_isLoading = false;
        if (m_isOpened)
            m_player->pause();
    }
    m_position = target;
    emit changed();
    // An engine with nothing open would drop the seek; the next play opens at the position.
    if (m_isOpened)
        m_player->seek(target);
}

void ServerMediaAudioCardState::seekBackward()
{
    if (m_duration == 0)
        return;
    const qint64 target = std::max<qint64>(m_position - getSeekStep(), 0);
    // Stepping back from the end reopens the card to position reports, which are ignored while it
    // is completed.
    if (m_isCompleted && target < m_duration)
        m_isCompleted = false;
    m_position = target;
    emit changed();
    if (m_isOpened)
        m_player->seek(target);
}

void ServerMediaAudioCardState::onDragStart(qreal x, qreal width)
{
    // Below 1000 the rounding in updateVisualPosition() would turn every point of the bar into 0.
    if (m_duration < 1000)
        return;
    if (!m_isDragging) {
        m_isDragging = true;
        // Read before the pause, whose playingChanged signal clears m_isPlaying.
        m_wasPlayingBeforeDrag = m_isPlaying;
        if (m_isPlaying)
            m_player->pause();
    }
    updateVisualPosition(x, width);
}

void ServerMediaAudioCardState::onDragUpdate(qreal x, qreal width)
{
    if (m_duration >= 1000)
        updateVisualPosition(x, width);
}

void ServerMediaAudioCardState::updateVisualPosition(qreal x, qreal width)
{
    const double fraction = width > 0 ? std::clamp(x / width, 0.0, 1.0) : 0.0;
    m_isCompleted = fraction >= 1;
    // Positions snap to whole thousands: with a duration of 65500 and the pointer halfway, 65 *
    // 0.5 = 32.5 rounds to 33 and gives 33000. A bar without width counts as its start.
    m_position = std::llround(double(m_duration / 1000) * fraction) * 1000;
    emit changed();
}

void ServerMediaAudioCardState::onDragEnd()
{
    if (m_isDragging)
        UnhandledTask::start(finishDrag());
}

QCoro::Task<void> ServerMediaAudioCardState::finishDrag()
{
    QPointer<ServerMediaAudioCardState> self(this);
    // Cleared before the seek, so the engine's position reports are followed again from here on.
    m_isDragging = false;
    const bool resume = std::exchange(m_wasPlayingBeforeDrag, false);
    const bool atEnd = m_duration >= 1 && m_position >= m_duration;
    if (resume && !atEnd) {
        m_isLoading = true;
        emit changed();
    }
    if (m_isOpened && m_player) {
        QPointer<MediaPlayer> engine = m_player;
        co_await engine->seek(m_position);
        // The card may have gone, or handed its player over, while the engine took the seek.
        if (!self || !self->m_player)
            co_return;
    }
    if (resume && !atEnd) {
        m_player->play();
    } else {
        m_isLoading = false;
        if (atEnd) {
            // A drag that ends at the end does not resume; the next play then starts from the
            // beginning.
            m_isCompleted = true;
            m_isPlaying = false;
        }
        emit changed();
    }
}

// --- keys ---

bool ServerMediaAudioCardState::routeIsCurrent() const
{
    // The dashboard's route is current while no dialog or maximized view lies above it.
    QQuickItem *host = AppFrame::instance().overlayHost();
    if (!host)
        return true;
    const QVariant routes = host->property("routes");
    // A list assigned from QML script can arrive as a QJSValue, whose length is read as a script
    // property; other values are read as a plain list.
    if (routes.metaType() == QMetaType::fromType<QJSValue>())
        return routes.value<QJSValue>().property(QStringLiteral("length")).toInt() == 0;
    return routes.toList().isEmpty();
}

bool ServerMediaAudioCardState::handleHardwareKeyEvent(const QKeyEvent &event)
{
    // Only the shown card started last answers, and not while a text field has the focus, where
    // space and the arrows belong to the text. Returning false leaves the event to others.
    if (!m_shown || lastStarted != this || event.type() != QEvent::KeyPress || !routeIsCurrent() || editable_text_focus::hasFocus())
        return false;
    // A held key would flip play or mute over and over, so repeats are ignored for these two. The
    // arrows below accept them, so holding one keeps stepping.
    if (!event.isAutoRepeat()) {
        if (event.key() == Qt::Key_Space) {
            togglePlayPause();
            return true;
        }
        if (event.key() == Qt::Key_M) {
            toggleMute();
            return true;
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
