/*
 * Stores a frame and signals only when its cache key differs, so clearing an already null frame is
 * silent.
 */
#include "gif_frame_notifier.h"

void GifFrameNotifier::setFrame(const QImage &frame)
{
    if (frame.cacheKey() == m_frame.cacheKey())
        return;
    m_frame = frame;
    emit frameChanged();
}
