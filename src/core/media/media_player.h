#pragma once

#include <QFuture>
#include <QHash>
#include <QObject>
#include <QPromise>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

#include <atomic>
#include <memory>

#include "core/media/mpv_instance.h"

struct mpv_event;
struct mpv_event_property;

// One media-engine player over one libmpv handle. The engine's state arrives as Qt signals on the
// UI thread; requests are queued to the engine without waiting and it carries them out in the
// order issued. Positions and durations are in microseconds.
//
// A player starts without a video output of its own. A MediaVideoItem attached to it holds back
// every open until its render context exists (or has failed, which is reported as an error).
class MediaPlayer : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Players are created by view states")

    Q_PROPERTY(bool playing READ isPlaying NOTIFY playingChanged)
    Q_PROPERTY(bool buffering READ isBuffering NOTIFY bufferingChanged)
    Q_PROPERTY(bool completed READ isCompleted NOTIFY completedChanged)
    Q_PROPERTY(qint64 position READ position NOTIFY positionChanged)
    Q_PROPERTY(qint64 duration READ duration NOTIFY durationChanged)
    Q_PROPERTY(qint64 bufferedPosition READ bufferedPosition NOTIFY bufferedPositionChanged)
    Q_PROPERTY(double volume READ volume NOTIFY volumeChanged)
    Q_PROPERTY(int videoWidth READ videoWidth NOTIFY videoWidthChanged)
    Q_PROPERTY(int videoHeight READ videoHeight NOTIFY videoHeightChanged)
    Q_PROPERTY(QString errorString READ errorString NOTIFY errorOccurred)

public:
    // Engine options set before the handle starts, on top of the player's own (no video
    // output, keep-open, certificate checks, the extra CA); later ones win.
    explicit MediaPlayer(const MpvInstance::Options &options = {}, QObject *parent = nullptr);
    ~MediaPlayer() override;

    // The demuxer's forward and backward buffer, both of this many bytes.
    static MpvInstance::Options demuxerBuffer(qint64 bytes);

    // Gives the player up for a hand-over: the connections `from` holds to it end and it has no
    // parent any more. It goes on as it is (open, playing or paused, at its volume); the caller
    // of this owns it from here.
    std::unique_ptr<MediaPlayer> handOver(const QObject *from);

    bool isPlaying() const { return m_shown.playing; }
    bool isBuffering() const { return m_shown.buffering; }
    bool isCompleted() const { return m_shown.completed; }
    qint64 position() const { return m_shown.position; }
    qint64 duration() const { return m_shown.duration; }
    qint64 bufferedPosition() const { return m_shown.bufferedPosition; }
    double volume() const { return m_shown.volume; }
    int videoWidth() const { return m_shown.videoWidth; }
    int videoHeight() const { return m_shown.videoHeight; }
    QString errorString() const { return m_errorString; }

    // Opens a URL (or an "asset:///" URI) with these request headers; playback starts at once,
    // at the start position when one is given. A header holding a line break is dropped
    // rather than sent.
    Q_INVOKABLE void open(const QString &url, const QVariantMap &headers = {}, qint64 startUs = 0);
    Q_INVOKABLE void play();
    Q_INVOKABLE void pause();
    Q_INVOKABLE void stop();
    // Resolves with true once the engine has taken the seek, false when it refused it.
    QFuture<bool> seek(qint64 positionUs);
    Q_INVOKABLE void setVolume(double volume);
    // Loops the playlist (the one file starts again when it ends) or stops at the end.
    Q_INVOKABLE void setLoopPlaylist(bool loop);
    Q_INVOKABLE void setMpvProperty(const QString &name, const QVariant &value);
    // The engine's current value of a property (a blocking read), or an invalid QVariant.
    Q_INVOKABLE QVariant mpvProperty(const QString &name) const;

    // For MediaVideoItem: the shared handle, and the video output's life on this player. One
    // item draws a player at a time: attaching a second one is refused (false).
    std::shared_ptr<MpvInstance> instance() const { return m_instance; }
    bool videoOutputAttached(const QObject *item);
    void videoOutputReady(const QObject *item);
    void videoOutputFailed(const QObject *item, const QString &reason);
    void videoOutputDetached(const QObject *item);
    // The render contexts drawing this player's core now: 0 or 1.
    int renderContexts() const { return m_instance ? m_instance->renderContexts() : 0; }

signals:
    void playingChanged(bool playing);
    void bufferingChanged(bool buffering);
    void completedChanged(bool completed);
    void positionChanged(qint64 position);
    void durationChanged(qint64 duration);
    void bufferedPositionChanged(qint64 position);
    void volumeChanged(double volume);
    void videoWidthChanged(int width);
    void videoHeightChanged(int height);
    void errorOccurred(const QString &message);

private:
    enum class FileState { Idle, Loading, Loaded };
    enum class VideoOutput { None, Pending, Ready };

    static void onWakeup(void *self);
    void drainEvents();
    void handleEvent(const mpv_event &event);
    void handlePropertyChange(quint64 id, const mpv_event_property &property);
    void updateDerivedState();
    void reportError(const QString &message);
    void loadNow(const QString &url, const QVariantList &headerFields, qint64 startUs);
    void command(const QVariantList &arguments, quint64 replyId = 0);
    void setAsync(const QByteArray &name, const QVariant &value);
    void observe();

    std::shared_ptr<MpvInstance> m_instance;
    std::atomic_bool m_drainQueued{false};
    quint64 m_nextReplyId = 1;
    QHash<quint64, std::shared_ptr<QPromise<bool>>> m_seekReplies;
    QHash<quint64, QByteArray> m_setReplies;

    VideoOutput m_videoOutput = VideoOutput::None;
    const QObject *m_videoOutputItem = nullptr;
    bool m_hasPendingOpen = false;
    QString m_pendingUrl;
    QVariantList m_pendingHeaderFields;
    qint64 m_pendingStartUs = 0;

    // What the engine reported, and what the signals have published of it.
    struct State
    {
        bool playing = false;
        bool buffering = false;
        bool completed = false;
        qint64 position = 0;
        qint64 duration = 0;
        qint64 bufferedPosition = 0;
        double volume = 100;
        int videoWidth = 0;
        int videoHeight = 0;
    };
    State m_engineState;
    State m_shown;
    FileState m_fileState = FileState::Idle;
    bool m_paused = false;
    bool m_eofReached = false;
    bool m_pausedForCache = false;
    bool m_errorPending = false;
    QString m_errorString;
};
