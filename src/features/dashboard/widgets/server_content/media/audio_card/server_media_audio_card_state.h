#pragma once

#include <QCoroTask>
#include <QLoggingCategory>
#include <QObject>
#include <QPointer>
#include <QtQml/qqmlregistration.h>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

#include "core/media/media_player.h"
#include "features/dashboard/services/media/media_services.h"
#include "shared/services/early_key_dispatcher.h"

Q_DECLARE_LOGGING_CATEGORY(lcAudioCard)

class QKeyEvent;

// The inline player of one audio item in the media grid: its own engine player (audio only,
// made on first use), play/pause, the seek bar and its drag, the volume, the time text, and the
// keys while it is the card last started. It lives in the grid's model, keyed by media id, so a
// card scrolled away and back shows the same playback; it ends with the media record.
// Positions and durations are in microseconds.
class ServerMediaAudioCardState : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made by the media grid's model")

    Q_PROPERTY(bool shown READ isShown WRITE setShown NOTIFY shownChanged)
    Q_PROPERTY(bool isPlaying READ isPlaying NOTIFY changed)
    Q_PROPERTY(bool isLoading READ isLoading NOTIFY changed)
    Q_PROPERTY(bool isCompleted READ isCompleted NOTIFY changed)
    Q_PROPERTY(bool hasDuration READ hasDuration NOTIFY changed)
    Q_PROPERTY(double playedFraction READ playedFraction NOTIFY changed)
    Q_PROPERTY(QString timeText READ timeText NOTIFY changed)
    Q_PROPERTY(double currentVolume READ currentVolume NOTIFY changed)
    Q_PROPERTY(QString volumeIcon READ volumeIcon NOTIFY changed)
    Q_PROPERTY(QString volumeText READ volumeText NOTIFY changed)

public:
    struct Inputs
    {
        QString mediaUrl;
        std::optional<QString> cookieHeader;
        qint64 duration = 0;
        QString serverId;
        QString mediaId;
        RecordServerMediaViewService recordViewService{ApiRequestService()};
        std::function<void()> onViewRecorded;
        // Drops the item's New mark while it has one.
        std::function<void()> onDismissNew;
    };

    explicit ServerMediaAudioCardState(Inputs inputs, QObject *parent = nullptr);
    ~ServerMediaAudioCardState() override;

    // New inputs from a newer copy of the item: another source or length stops playback.
    void setInputs(Inputs inputs);
    // The card goes: its key handler, its place in the registry, its player.
    void retire();

    QString mediaId() const { return m_inputs.mediaId; }
    bool isShown() const { return m_shown; }
    void setShown(bool shown);
    bool isPlaying() const { return m_isPlaying; }
    bool isLoading() const { return m_isLoading; }
    bool isCompleted() const { return m_isCompleted; }
    bool isOpened() const { return m_isOpened; }
    bool viewRecorded() const { return m_viewRecorded; }
    bool hasDuration() const { return m_duration >= 1000; }
    qint64 position() const { return m_position; }
    qint64 duration() const { return m_duration; }
    double playedFraction() const;
    QString timeText() const;
    double currentVolume() const { return m_currentVolume; }
    QString volumeIcon() const;
    QString volumeText() const;
    MediaPlayer *existingPlayer() const { return m_player; }

    Q_INVOKABLE void togglePlayPause();
    Q_INVOKABLE void toggleMute();
    Q_INVOKABLE void onVolumeDragStart();
    Q_INVOKABLE void applyVolume(double volume);
    Q_INVOKABLE void onVolumeDragEnd(double volume);
    void volumeUp();
    void volumeDown();
    void seekForward();
    void seekBackward();
    Q_INVOKABLE void onDragStart(qreal x, qreal width);
    Q_INVOKABLE void onDragUpdate(qreal x, qreal width);
    Q_INVOKABLE void onDragEnd();
    bool handleHardwareKeyEvent(const QKeyEvent &event);

    // The hand-over to the maximized view of this item: the live, unfinished player, or none.
    std::unique_ptr<MediaPlayer> handOverPlayer();
    // Stops and forgets the player, when the media was opened.
    void release();

    // Every live card, and the one last started.
    static QList<ServerMediaAudioCardState *> cards();
    static ServerMediaAudioCardState *activeCard();

signals:
    void shownChanged();
    void changed();

private:
    MediaPlayer *player();
    void createPlayer();
    void openPlayer();
    void recordView();
    static QCoro::Task<void> sendViewRecord(RecordServerMediaViewService service, QString mediaId, QString serverId,
                                            std::function<void()> onViewRecorded);
    void disposePlayer();
    void resetPlaybackState();
    void updateVisualPosition(qreal x, qreal width);
    QCoro::Task<void> finishDrag();
    qint64 getSeekStep() const;
    bool routeIsCurrent() const;

    Inputs m_inputs;
    bool m_shown = false;
    bool m_retired = false;

    MediaPlayer *m_player = nullptr;
    QList<QMetaObject::Connection> m_subscriptions;
    QPointer<EarlyKeyDispatcher> m_keyDispatcher;
    EarlyKeyDispatcher::Id m_keyHandler = 0;

    bool m_isOpened = false;
    bool m_isPlaying = false;
    bool m_isLoading = false;
    bool m_isCompleted = false;
    qint64 m_position = 0;
    qint64 m_duration = 0;
    bool m_isDragging = false;
    bool m_wasPlayingBeforeDrag = false;
    bool m_viewRecorded = false;
    double m_currentVolume;
    double m_restoreVolume;
    double m_adjustStartVolume;
    std::optional<std::chrono::milliseconds> m_lastVolumeKeyTime;
};

// The inline audio cards as one: the hand-over when an item opens in the maximized view.
class ServerMediaAudioCard
{
public:
    // The card of `mediaId` hands over its live player when it has one that has not completed;
    // every other card that opened its media disposes its player.
    static std::unique_ptr<MediaPlayer> releaseAll(const QString &mediaId);
};
