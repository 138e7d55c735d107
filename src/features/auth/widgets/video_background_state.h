#pragma once

#include <QObject>
#include <QtQml/qqmlregistration.h>

#include "core/media/media_player.h"

// The sign-in screen's background video: one muted player that loops the background asset.
// started turns true the first time the player plays and never goes back; failed turns true
// when the video cannot play before that (no decoder, no render context, a missing asset), so
// the screen can show its content over the window colour instead of staying blank.
class VideoBackgroundState : public QObject
{
    Q_OBJECT
    QML_ELEMENT

    Q_PROPERTY(MediaPlayer *player READ player CONSTANT)
    Q_PROPERTY(QString source READ source WRITE setSource NOTIFY sourceChanged)
    Q_PROPERTY(bool started READ started NOTIFY startedChanged)
    Q_PROPERTY(bool failed READ failed NOTIFY failedChanged)

public:
    static constexpr const char *kBackgroundVideo = "asset:///assets/videos/background.mp4";

    explicit VideoBackgroundState(QObject *parent = nullptr);

    MediaPlayer *player();
    QString source() const { return m_source; }
    // Taken once, by start().
    void setSource(const QString &source);
    bool started() const { return m_started; }
    bool failed() const { return m_failed; }

    // Opens the source, once the view's video item has attached to the player.
    Q_INVOKABLE void start();

signals:
    void sourceChanged();
    void startedChanged();
    void failedChanged();

private:
    void onPlayingChanged(bool playing);
    void onError();

    MediaPlayer *m_player = nullptr;
    QString m_source = QString::fromLatin1(kBackgroundVideo);
    bool m_started = false;
    bool m_failed = false;
};
