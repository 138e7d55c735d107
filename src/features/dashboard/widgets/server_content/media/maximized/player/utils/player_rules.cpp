/*
 * Stateless helpers turn microsecond positions, a volume and a video's dimensions into the texts,
 * bar fractions, icons and pixel sizes a player shows. timeString builds both its halves with
 * formatDuration, bufferFillPercentage falls back on fillPercentage outside its end margin, and
 * videoOutputSize rounds through roundUpToEven. Only monotonicNow keeps state, a local clock that
 * starts on first use.
 */
#include "player_rules.h"

#include <QElapsedTimer>

#include <algorithm>
#include <cmath>
#include <limits>

#include "shared/utils/clock_timer.h"

namespace player_rules {

namespace {

constexpr qint64 kSecond = 1'000'000;

QString twoDigits(qint64 value)
{
    return QStringLiteral("%1").arg(value, 2, 10, QLatin1Char('0'));
}

} // namespace

QString formatDuration(qint64 us)
{
    // Negative input counts as 0 and fractions of a second are dropped: 3,725,900,000 us is 3725
    // s, shown as "1:02:05".
    const qint64 totalSeconds = std::max<qint64>(us, 0) / kSecond;
    const qint64 hours = totalSeconds / 3600;
    const qint64 minutes = totalSeconds / 60 - 60 * hours;
    const qint64 seconds = totalSeconds - 60 * (totalSeconds / 60);
    if (hours > 0)
        return QString::number(hours) + u':' + twoDigits(minutes) + u':' + twoDigits(seconds);
    return twoDigits(minutes) + u':' + twoDigits(seconds);
}

QString timeString(qint64 positionUs, qint64 durationUs, bool completed)
{
    const qint64 shown = completed || positionUs >= durationUs ? durationUs : positionUs;
    return formatDuration(shown) + QStringLiteral(" / ") + formatDuration(durationUs);
}

double fillPercentage(qint64 us, qint64 durationUs, bool completed)
{
    // Whole milliseconds, so a duration of 999 us becomes 0 and returns before it could be the
    // divisor below.
    const qint64 durationMs = durationUs / 1000;
    if (durationMs < 1)
        return 0;
    if (completed || us >= durationUs)
        return 1;
    const double fraction = double(us / 1000) / double(durationMs);
    return std::isnan(fraction) ? 0 : std::clamp(fraction, 0.0, 1.0);
}

double bufferFillPercentage(qint64 us, qint64 durationUs, bool completed)
{
    // A 5 s duration gets a margin of 500 ms and is full from 4.5 s; a 60 s one reaches the cap
    // and is full from 59 s.
    const qint64 marginUs = std::min<qint64>(durationUs / 1000 / 10, 1000) * 1000;
    if (durationUs > 0 && us >= durationUs - marginUs)
        return 1;
    return fillPercentage(us, durationUs, completed);
}

qint64 getSeekStep(qint64 durationUs)
{
    if (durationUs < 30 * kSecond)
        return kSecond;
    if (durationUs < 300 * kSecond)
        return 5 * kSecond;
    return 10 * kSecond;
}

int roundUpToEven(double pixels)
{
    // 1440.0000000001 is 1440: a product of factors carries such dust.
    int whole = int(std::ceil(pixels - 1e-6));
    if (whole % 2 != 0)
        ++whole;
    return std::max(whole, 2);
}

std::optional<QSize> videoOutputSize(int videoWidth, int videoHeight, double maxWidth, double maxHeight, double devicePixelRatio,
                                     double zoom)
{
    if (videoWidth <= 0 || videoHeight <= 0)
        return std::nullopt;
    if (!std::isfinite(maxWidth) || !std::isfinite(maxHeight) || maxWidth <= 0 || maxHeight <= 0)
        return std::nullopt;
    // The smaller ratio fits both sides: 1920x1080 in 960x960 has fit 0.5, and a pixel ratio of
    // 1.5 at zoom 1 makes the factor 0.75, so 1440x810.
    const double fit = std::min(maxWidth / videoWidth, maxHeight / videoHeight);
    const double factor = std::min(devicePixelRatio * zoom * fit, 1.0);
    return QSize(roundUpToEven(videoWidth * factor), roundUpToEven(videoHeight * factor));
}

QString volumeIcon(double volume)
{
    if (volume <= 0)
        return QStringLiteral("assets/icons/volume-off.svg");
    if (volume <= 33.3)
        return QStringLiteral("assets/icons/volume-low.svg");
    if (volume <= 66.6)
        return QStringLiteral("assets/icons/volume-medium.svg");
    return QStringLiteral("assets/icons/volume-high.svg");
}

QString volumeText(double volume)
{
    return QString::number(std::lround(volume)) + u'%';
}

std::chrono::milliseconds monotonicNow()
{
    // Looked up on every call, so a newly installed source takes over even after the clock has
    // started.
    if (const TimerSource *source = TimerSource::installed())
        return source->now();
    static QElapsedTimer clock;
    if (!clock.isValid())
        clock.start();
    return std::chrono::milliseconds(clock.elapsed());
}

} // namespace player_rules
