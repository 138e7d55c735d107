#include "features/auth/widgets/video_background_state.h"

VideoBackgroundState::VideoBackgroundState(QObject *parent) : QObject(parent) {}

MediaPlayer *VideoBackgroundState::player()
{
    if (!m_player) {
        // A small clip decodes with ease on one thread; the decoder's default of a thread per
        // core would keep a frame pool and a heap arena on each for the whole screen. The clip
        // is the bundled MP4: named, its container is not probed against every format the
        // engine knows at each pass of the loop, which maps in the code of all their readers.
        m_player = new MediaPlayer({{"vd-lavc-threads", "1"},
                                    {"demuxer", "lavf"},
                                    {"demuxer-lavf-format", "mp4"},
                                    {"demuxer-lavf-probe-info", "no"}},
                                   this);
    }
    return m_player;
}

void VideoBackgroundState::setSource(const QString &source)
{
    if (m_source == source)
        return;
    m_source = source;
    emit sourceChanged();
}

void VideoBackgroundState::start()
{
    MediaPlayer *media = player();
    connect(media, &MediaPlayer::playingChanged, this, &VideoBackgroundState::onPlayingChanged);
    connect(media, &MediaPlayer::errorOccurred, this, &VideoBackgroundState::onError);
    media->setLoopPlaylist(true);
    media->setVolume(0);
    media->open(m_source);
}

void VideoBackgroundState::onPlayingChanged(bool playing)
{
    if (!playing || m_started)
        return;
    m_started = true;
    emit startedChanged();
}

void VideoBackgroundState::onError()
{
    if (m_started || m_failed)
        return;
    m_failed = true;
    emit failedChanged();
}
