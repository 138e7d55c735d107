#pragma once

#include <QSize>
#include <QString>

#include <chrono>
#include <optional>

// The rules the players share: time texts, bar fractions, seek steps, volume icons and texts,
// and the video output's pixel size. Durations and positions are in microseconds.
namespace player_rules {

// "mm:ss" under an hour, else "h:mm:ss" (hours without a leading zero).
QString formatDuration(qint64 us);
// The shown position against the duration; the duration on the left once completed or past it.
QString timeString(qint64 positionUs, qint64 durationUs, bool completed);
// The played part of the bar, 0-1: nothing before a duration of 1 ms, all once completed.
double fillPercentage(qint64 us, qint64 durationUs, bool completed);
// The buffered part: full once within the last tenth of the duration (at most the last second).
double bufferFillPercentage(qint64 us, qint64 durationUs, bool completed);
// 1 s under 30 s, 5 s under 300 s, 10 s from there.
qint64 getSeekStep(qint64 durationUs);

// The smallest whole number not below `pixels` (a hair above a whole number counts as it),
// made even, and at least 2.
int roundUpToEven(double pixels);
// The pixel size of the video output for a video of that size shown contained in the space:
// the on-screen size in physical pixels, never above the video's own. None without a video
// size or a bounded, non-empty space.
std::optional<QSize> videoOutputSize(int videoWidth, int videoHeight, double maxWidth, double maxHeight, double devicePixelRatio,
                                     double zoom);

// The icon of a volume 0-100.
QString volumeIcon(double volume);
// The volume to the nearest whole number (halves away from zero) and "%".
QString volumeText(double volume);

// A steady clock for taps and key bursts; tests step it through the installed timer source.
std::chrono::milliseconds monotonicNow();

} // namespace player_rules
