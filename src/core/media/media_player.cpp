/*
 * Drives one mpv instance from the UI thread and mirrors its state in signals. Commands and
 * property sets go out asynchronously, and their reply ids lead back to a seek's promise or a
 * property's name. A wake-up from an engine thread only queues drainEvents(), which empties the
 * event queue into m_engineState; updateDerivedState() then compares that with m_shown and emits
 * the differences. A file opened while a video item is attached but not yet ready is held, and is
 * loaded once the item is ready or detached.
 */
#include "core/media/media_player.h"

#include <QLoggingCategory>
#include <QPointer>
#include <QQmlEngine>
#include <mpv/client.h>

#include <cmath>

#include "core/media/asset_stream.h"
#include "core/media/media_ca_bundle.h"
#include "core/media/media_engine.h"
#include "core/media/mpv_node.h"

Q_LOGGING_CATEGORY(lcMpv, "corvalen.media.mpv")
// Every request handed to the engine, in order; off unless asked for.
Q_LOGGING_CATEGORY(lcMediaRequests, "corvalen.media.requests", QtInfoMsg)

namespace {

// Given to mpv when observing and returned with a change event, where handlePropertyChange() uses
// it to tell the properties apart.
enum PropertyId : quint64 {
    Pause = 1,
    EofReached,
    PausedForCache,
    TimePos,
    Duration,
    CacheTime,
    Volume,
    Width,
    Height,
};

// Replies to property sets carry ids from here up, so they never meet a seek's id.
constexpr quint64 kSetReplyBase = quint64(1) << 62;

qint64 microseconds(double seconds)
{
    // NaN and infinity become 0, since llround() has no defined result for them; 1.5 seconds
    // becomes 1500000.
    return std::isfinite(seconds) ? std::llround(seconds * 1e6) : 0;
}

MpvInstance::Options playerOptions(const MpvInstance::Options &extra)
{
    // The video output starts as "null" and is switched to "libmpv" when a video item is ready.
    // "keep-open" keeps a finished file loaded, which lets the end show as eof-reached, and "idle"
    // keeps the engine running without a file.
    MpvInstance::Options options = {
        {"vo", "null"},
        {"keep-open", "yes"},
        {"idle", "yes"},
        {"config", "no"},
        {"terminal", "no"},
        {"load-scripts", "no"},
        {"ytdl", "no"},
        {"input-default-bindings", "no"},
        {"input-vo-keyboard", "no"},
        // The engine's own overlays (statistics, console) are never shown here; each would run a
        // script interpreter on a thread of its own in every player.
        {"load-stats-overlay", "no"},
        {"load-osd-console", "no"},
        {"load-auto-profiles", "no"},
        // The engine does not check certificates unless told to; certificate errors are never ignored.
        {"tls-verify", "yes"},
        // A machine without a sound device still plays (silently) instead of failing the file.
        {"audio-fallback-to-null", "yes"},
        // Decoding is done in software, so the render context loads no hardware decoder's
        // interop: each one probes its driver, and a missing driver is printed to the terminal.
        {"gpu-hwdec-interop", "no"},
    };
    // The engine reads every string as UTF-8, on Windows too, where the local 8 bits are not.
    const QString caFile = MediaCaBundle::path();
    if (!caFile.isEmpty())
        options.append({"tls-ca-file", caFile.toUtf8()});
    options.append(extra);
    return options;
}

bool flagOf(const mpv_event_property &property)
{
    // A property that is unavailable arrives as MPV_FORMAT_NONE without data, so the format must
    // be checked before the pointer is read. It then counts as false.
    return property.format == MPV_FORMAT_FLAG && *static_cast<int *>(property.data) != 0;
}

double doubleOf(const mpv_event_property &property)
{
    // An unavailable time counts as 0, so position and duration fall back to 0 when no file is
    // loaded.
    return property.format == MPV_FORMAT_DOUBLE ? *static_cast<double *>(property.data) : 0.0;
}

int intOf(const mpv_event_property &property)
{
    return property.format == MPV_FORMAT_INT64 ? static_cast<int>(*static_cast<int64_t *>(property.data)) : 0;
}

}  // namespace

MediaPlayer::MediaPlayer(const MpvInstance::Options &options, QObject *parent) : QObject(parent)
{
    // Players reach QML through properties; a hand-over leaves one without a parent for a
    // moment, and QML must never collect it.
    QQmlEngine::setObjectOwnership(this, QQmlEngine::CppOwnership);
    QString error;
    m_instance = MpvInstance::create(playerOptions(options), &error);
    if (!m_instance) {
        qCWarning(lcMediaEngine) << "Failed to create a player:" << error;
        // Queued because no one can have connected to errorOccurred while the constructor still
        // runs.
        QMetaObject::invokeMethod(this, [this, error] { reportError(error); }, Qt::QueuedConnection);
        return;
    }
    mpv_handle *handle = m_instance->handle();
    if (AssetStream::registerProtocol(handle) < 0)
        qCWarning(lcMediaEngine) << "Failed to register the asset protocol";
    mpv_request_log_messages(handle, "warn");
    observe();
    mpv_set_wakeup_callback(handle, &MediaPlayer::onWakeup, this);
    // Events queued before the callback was set would otherwise wait for the next wake-up.
    drainEvents();
}

MediaPlayer::~MediaPlayer()
{
    // Anyone waiting for a seek still gets an answer: false, as for a seek that failed.
    for (const auto &promise : std::as_const(m_seekReplies)) {
        promise->addResult(false);
        promise->finish();
    }
    if (!m_instance)
        return;
    // Once this returns no wake-up is running or will run for this object.
    mpv_set_wakeup_callback(m_instance->handle(), nullptr, nullptr);
    // A video output may keep the handle a moment longer; it must not keep playing meanwhile.
    command({QStringLiteral("stop")});
}

MpvInstance::Options MediaPlayer::demuxerBuffer(qint64 bytes)
{
    // The limit holds separately for data ahead of and behind the play position, so 1000000 allows
    // about 2000000 bytes together.
    const QByteArray value = QByteArray::number(bytes);
    return {{"demuxer-max-bytes", value}, {"demuxer-max-back-bytes", value}};
}

// Ownership passes to the caller. The parent is cleared first, or both it and the returned pointer
// would delete the player.
std::unique_ptr<MediaPlayer> MediaPlayer::handOver(const QObject *from)
{
    // A null receiver would match any receiver and cut connections that have nothing to do with
    // the former owner.
    if (from)
        disconnect(this, nullptr, from, nullptr);
    setParent(nullptr);
    return std::unique_ptr<MediaPlayer>(this);
}

// mpv reports an observed property once at the start and then on changes, so the initial values
// arrive as ordinary events.
void MediaPlayer::observe()
{
    mpv_handle *handle = m_instance->handle();
    mpv_observe_property(handle, Pause, "pause", MPV_FORMAT_FLAG);
    mpv_observe_property(handle, EofReached, "eof-reached", MPV_FORMAT_FLAG);
    mpv_observe_property(handle, PausedForCache, "paused-for-cache", MPV_FORMAT_FLAG);
    mpv_observe_property(handle, TimePos, "time-pos", MPV_FORMAT_DOUBLE);
    mpv_observe_property(handle, Duration, "duration", MPV_FORMAT_DOUBLE);
    mpv_observe_property(handle, CacheTime, "demuxer-cache-time", MPV_FORMAT_DOUBLE);
    mpv_observe_property(handle, Volume, "volume", MPV_FORMAT_DOUBLE);
    mpv_observe_property(handle, Width, "width", MPV_FORMAT_INT64);
    mpv_observe_property(handle, Height, "height", MPV_FORMAT_INT64);
}

void MediaPlayer::onWakeup(void *self)
{
    // Any engine thread: hand over to the UI thread, once per batch of events.
    auto *player = static_cast<MediaPlayer *>(self);
    // exchange() returns the old value: the first wake-up finds false and queues a call, and
    // further ones find true and add none until drainEvents() clears the flag.
    if (!player->m_drainQueued.exchange(true))
        QMetaObject::invokeMethod(player, &MediaPlayer::drainEvents, Qt::QueuedConnection);
}

void MediaPlayer::drainEvents()
{
    // Cleared before reading. A wake-up during the loop then queues one more drain, which may find
    // nothing; if it were cleared afterwards, an event arriving just after the last read could be
    // left waiting.
    m_drainQueued = false;
    if (!m_instance)
        return;
    while (true) {
        // A timeout of 0 keeps the UI thread from blocking. The event's data lasts only until the
        // next mpv_wait_event() call, so it is handled before the loop goes on.
        const mpv_event *event = mpv_wait_event(m_instance->handle(), 0);
        if (event->event_id == MPV_EVENT_NONE)
            break;
        handleEvent(*event);
    }
    updateDerivedState();
}

void MediaPlayer::handleEvent(const mpv_event &event)
{
    switch (event.event_id) {
    case MPV_EVENT_PROPERTY_CHANGE:
        handlePropertyChange(event.reply_userdata, *static_cast<mpv_event_property *>(event.data));
        break;
    case MPV_EVENT_START_FILE:
        m_fileState = FileState::Loading;
        break;
    case MPV_EVENT_PLAYBACK_RESTART:
        // This event also follows a seek, so only the first one after a start marks the file as
        // loaded.
        if (m_fileState == FileState::Loading)
            m_fileState = FileState::Loaded;
        break;
    case MPV_EVENT_END_FILE: {
        m_fileState = FileState::Idle;
        const auto *end = static_cast<mpv_event_end_file *>(event.data);
        // Other reasons, such as a stop or a replaced file, leave the player idle without an
        // error.
        if (end->reason == MPV_END_FILE_REASON_ERROR) {
            m_errorString = QString::fromUtf8(mpv_error_string(end->error));
            m_errorPending = true;
            // A looping playlist would otherwise try the failing file again and again.
            command({QStringLiteral("stop")});
        }
        break;
    }
    case MPV_EVENT_COMMAND_REPLY:
        // Taking the promise out ensures it is finished only once. No promise means the command
        // was not a seek, and its failure is only logged.
        if (const auto promise = m_seekReplies.take(event.reply_userdata)) {
            promise->addResult(event.error >= 0);
            promise->finish();
        } else if (event.error < 0) {
            qCDebug(lcMediaEngine) << "Command failed:" << mpv_error_string(event.error);
        }
        break;
    case MPV_EVENT_SET_PROPERTY_REPLY: {
        // Removed on success too, or the map would grow with the property sets.
        const QByteArray name = m_setReplies.take(event.reply_userdata);
        if (event.error < 0)
            qCWarning(lcMediaEngine) << "Failed to set" << name << ":" << mpv_error_string(event.error);
        break;
    }
    case MPV_EVENT_LOG_MESSAGE: {
        const auto *message = static_cast<mpv_event_log_message *>(event.data);
        qCDebug(lcMpv).noquote() << message->prefix << message->level << QString::fromUtf8(message->text).trimmed();
        break;
    }
    default:
        break;
    }
}

void MediaPlayer::handlePropertyChange(quint64 id, const mpv_event_property &property)
{
    switch (id) {
    case Pause:
        m_paused = flagOf(property);
        break;
    case EofReached:
        m_eofReached = flagOf(property);
        break;
    case PausedForCache:
        m_pausedForCache = flagOf(property);
        break;
    case TimePos:
        m_engineState.position = microseconds(doubleOf(property));
        break;
    case Duration:
        m_engineState.duration = microseconds(doubleOf(property));
        break;
    case CacheTime:
        m_engineState.bufferedPosition = microseconds(doubleOf(property));
        break;
    case Volume:
        // An unavailable volume keeps its last value instead of dropping to 0.
        if (property.format == MPV_FORMAT_DOUBLE)
            m_engineState.volume = doubleOf(property);
        break;
    case Width:
        m_engineState.videoWidth = intOf(property);
        break;
    case Height:
        m_engineState.videoHeight = intOf(property);
        break;
    default:
        break;
    }
}

void MediaPlayer::updateDerivedState()
{
    const bool loaded = m_fileState == FileState::Loaded;
    // A loaded file that has run to its end counts as completed and not as playing, even if it is
    // not paused.
    m_engineState.playing = loaded && !m_paused && !m_eofReached;
    // Playing and buffering can both be true: a file waiting for its cache is still meant to play.
    m_engineState.buffering = m_fileState == FileState::Loading || (loaded && m_pausedForCache);
    m_engineState.completed = loaded && m_eofReached;

    // Published after the whole batch, so a handler that deletes this player ends the loop.
    const QPointer<MediaPlayer> alive(this);
    // Emits a value only if it differs from the one last shown, so a pause and resume within one
    // batch of events gives no signal.
    const auto publish = [&](auto member, auto signal) {
        if (!alive || m_shown.*member == m_engineState.*member)
            return;
        // Stored before the signal, so a handler that leads back into updateDerivedState() does
        // not get the same change twice.
        m_shown.*member = m_engineState.*member;
        emit(this->*signal)(m_shown.*member);
    };
    publish(&State::duration, &MediaPlayer::durationChanged);
    publish(&State::position, &MediaPlayer::positionChanged);
    publish(&State::bufferedPosition, &MediaPlayer::bufferedPositionChanged);
    publish(&State::volume, &MediaPlayer::volumeChanged);
    publish(&State::videoWidth, &MediaPlayer::videoWidthChanged);
    publish(&State::videoHeight, &MediaPlayer::videoHeightChanged);
    publish(&State::buffering, &MediaPlayer::bufferingChanged);
    publish(&State::completed, &MediaPlayer::completedChanged);
    publish(&State::playing, &MediaPlayer::playingChanged);
    if (alive && m_errorPending) {
        // Cleared before the signal for the same reason: a nested pass must not report the error
        // again.
        m_errorPending = false;
        qCDebug(lcMediaEngine) << "Playback failed:" << m_errorString;
        emit errorOccurred(m_errorString);
    }
}

void MediaPlayer::reportError(const QString &message)
{
    m_errorString = message;
    m_errorPending = true;
    // The signal goes out within this call, so a receiver may already have deleted the player when
    // it returns.
    updateDerivedState();
}

void MediaPlayer::open(const QString &url, const QVariantMap &headers, qint64 startUs)
{
    if (!m_instance) {
        // Repeats the reason kept from the constructor. The text is still empty when open() comes
        // before the constructor's queued report, hence the general message.
        reportError(m_errorString.isEmpty() ? QStringLiteral("no media engine") : m_errorString);
        return;
    }
    m_errorString.clear();
    QVariantList fields;
    for (auto it = headers.begin(); it != headers.end(); ++it) {
        const QString value = it.value().toString();
        // A line break would start another header line in the request, so this header is left out
        // while the others are still sent.
        if (it.key().contains(QLatin1Char('\r')) || it.key().contains(QLatin1Char('\n')) ||
            value.contains(QLatin1Char('\r')) || value.contains(QLatin1Char('\n'))) {
            qCWarning(lcMediaEngine) << "Dropped the request header" << it.key() << "holding a line break";
            continue;
        }
        fields.append(it.key() + QStringLiteral(": ") + value);
    }
    // Only the latest request is held; another open() overwrites it, just as "replace" would
    // replace a loaded file.
    if (m_videoOutput == VideoOutput::Pending) {
        qCDebug(lcMediaRequests) << "open held until the video output exists:" << url;
        m_hasPendingOpen = true;
        m_pendingUrl = url;
        m_pendingHeaderFields = fields;
        m_pendingStartUs = startUs;
        return;
    }
    loadNow(url, fields, startUs);
}

// Headers are set before the load so the file is requested with its own; an empty list clears
// those of the previous file. The start goes out in seconds with six decimals, so 1500000 becomes
// "start=1.500000".
void MediaPlayer::loadNow(const QString &url, const QVariantList &headerFields, qint64 startUs)
{
    // A list node: a plain string option would split a cookie value at its commas.
    setAsync("http-header-fields", headerFields);
    QVariantList arguments{QStringLiteral("loadfile"), url, QStringLiteral("replace")};
    // Per file, so the next open starts at its own position (the beginning without one).
    if (startUs > 0)
        arguments.append(QStringLiteral("start=") + QString::number(double(startUs) / 1e6, 'f', 6));
    command(arguments);
}

void MediaPlayer::play()
{
    // Only asks the engine. The playing state changes when mpv reports the new pause value.
    setAsync("pause", false);
}

void MediaPlayer::pause()
{
    setAsync("pause", true);
}

void MediaPlayer::stop()
{
    command({QStringLiteral("stop")});
}

// The future gives true or false once mpv's reply is drained, and false at once without an engine.
// Microseconds become seconds, so 2500000 seeks to 2.5.
QFuture<bool> MediaPlayer::seek(qint64 positionUs)
{
    auto promise = std::make_shared<QPromise<bool>>();
    promise->start();
    QFuture<bool> future = promise->future();
    if (!m_instance) {
        promise->addResult(false);
        promise->finish();
        return future;
    }
    const quint64 id = m_nextReplyId++;
    m_seekReplies.insert(id, promise);
    command({QStringLiteral("seek"), static_cast<double>(positionUs) / 1e6, QStringLiteral("absolute")}, id);
    return future;
}

void MediaPlayer::setVolume(double volume)
{
    setAsync("volume", volume);
}

void MediaPlayer::setLoopPlaylist(bool loop)
{
    // Turned off either way, so that loop-playlist alone decides whether playback starts over.
    setAsync("loop-file", QStringLiteral("no"));
    setAsync("loop-playlist", loop ? QStringLiteral("yes") : QStringLiteral("no"));
}

void MediaPlayer::setMpvProperty(const QString &name, const QVariant &value)
{
    setAsync(name.toUtf8(), value);
}

// Waits for the engine's answer, unlike the setters. An invalid QVariant means there is no engine
// or the property could not be read.
QVariant MediaPlayer::mpvProperty(const QString &name) const
{
    if (!m_instance)
        return {};
    mpv_node node;
    if (mpv_get_property(m_instance->handle(), name.toUtf8().constData(), MPV_FORMAT_NODE, &node) < 0)
        return {};
    const QVariant value = variantFromMpvNode(node);
    // mpv allocated the contents, and the caller has to free them after a successful read.
    mpv_free_node_contents(&node);
    return value;
}

// The list must hold at least the command's name, which the log line reads with first().
void MediaPlayer::command(const QVariantList &arguments, quint64 replyId)
{
    if (!m_instance)
        return;
    qCDebug(lcMediaRequests).noquote() << "command" << arguments.first().toString()
                                     << (arguments.size() > 1 ? arguments[1].toString() : QString());
    MpvNodeBuilder node(arguments);
    mpv_command_node_async(m_instance->handle(), replyId, node.node());
}

void MediaPlayer::setAsync(const QByteArray &name, const QVariant &value)
{
    if (!m_instance)
        return;
    // Header values hold signed cookies: their count is logged, never their text.
    if (value.typeId() == QMetaType::QVariantList)
        qCDebug(lcMediaRequests).noquote() << "set" << name << "(" << value.toList().size() << "entries )";
    else
        qCDebug(lcMediaRequests).noquote() << "set" << name << value.toString();
    // Seeks and sets share one counter: with the counter at 5, a seek gets id 5 and a set gets
    // 2^62 + 5.
    const quint64 id = kSetReplyBase + m_nextReplyId++;
    m_setReplies.insert(id, name);
    // mpv copies the value during the call, so the builder may go out of scope right after it.
    MpvNodeBuilder node(value);
    mpv_set_property_async(m_instance->handle(), id, name.constData(), MPV_FORMAT_NODE, node.node());
}

// Moves the output from None to Pending, which makes open() hold its file. The same item may
// attach again without losing a Ready state; a different one is refused until the first detaches.
bool MediaPlayer::videoOutputAttached(const QObject *item)
{
    if (m_videoOutputItem && m_videoOutputItem != item) {
        qCWarning(lcMediaEngine) << "Refused a second video item on one player";
        return false;
    }
    m_videoOutputItem = item;
    if (m_videoOutput == VideoOutput::None)
        m_videoOutput = VideoOutput::Pending;
    return true;
}

void MediaPlayer::videoOutputReady(const QObject *item)
{
    // Reports from an item that is not the attached one are ignored, such as a late one after a
    // detach.
    if (item != m_videoOutputItem || m_videoOutput == VideoOutput::Ready)
        return;
    m_videoOutput = VideoOutput::Ready;
    // Switched before the held file is loaded, so that its picture goes to the item from the
    // start.
    setAsync("vo", QStringLiteral("libmpv"));
    // exchange() clears the flag as it tests it, so the held file is loaded only once.
    if (std::exchange(m_hasPendingOpen, false))
        loadNow(m_pendingUrl, m_pendingHeaderFields, m_pendingStartUs);
}

void MediaPlayer::videoOutputFailed(const QObject *item, const QString &reason)
{
    if (item != m_videoOutputItem)
        return;
    m_videoOutput = VideoOutput::None;
    // The held file is dropped, and the caller must open it again after the error. The item stays
    // attached, so a later videoOutputReady() from it still takes effect.
    m_hasPendingOpen = false;
    reportError(QStringLiteral("no video output: ") + reason);
}

void MediaPlayer::videoOutputDetached(const QObject *item)
{
    if (item != m_videoOutputItem)
        return;
    m_videoOutputItem = nullptr;
    const bool wasReady = m_videoOutput == VideoOutput::Ready;
    m_videoOutput = VideoOutput::None;
    // Only a ready output had switched "vo" to "libmpv"; otherwise it is still "null".
    if (wasReady)
        setAsync("vo", QStringLiteral("null"));
    // The item left before it was ready, so the held file is loaded now and plays without a
    // picture.
    if (std::exchange(m_hasPendingOpen, false))
        loadNow(m_pendingUrl, m_pendingHeaderFields, m_pendingStartUs);
}
