/*
 * Helpers for the media cards: how many columns fit a width, how a picture is fitted into its box,
 * and how durations and view counts read; they keep no state.
 */
#include "features/dashboard/widgets/server_content/media/utils/media_grid_layout.h"

#include <algorithm>
#include <cmath>

#include "shared/utils/app_formatters.h"

namespace media_grid_layout {

// n cards with their gaps take 367n - 10 px, so a width of 1091 gives (1091 + 10) / 367 = 3
// columns and 1090 gives 2.
int columnCount(double width)
{
    const double columns = std::floor((width + spacing) / (cardWidth + spacing));
    // The cap comes before the cast, since a double beyond int's range has no defined conversion;
    // NaN, infinity and widths under one card give 1.
    return std::isfinite(columns) && columns >= 1 ? int(std::min(columns, 1000.0)) : 1;
}

double rowWidth(int columns) { return cardWidth * columns + spacing * (columns - 1); }

} // namespace media_grid_layout

PictureFit chooseSmartFit(std::optional<PictureFit> explicitFit, std::optional<QSizeF> pictureSize, QSizeF box)
{
    if (explicitFit)
        return *explicitFit;
    // Written as !(x > 0) so that a NaN side is caught too.
    if (!pictureSize || !(box.width() > 0) || !(box.height() > 0))
        return PictureFit::Contain;
    constexpr double wide = 16.0 / 9.0;
    // 16:10 is 10 % off and covers; 4:3 is 25 % off and is contained.
    const double ratio = pictureSize->width() / pictureSize->height();
    const double distance = std::abs(ratio - wide) / wide;
    // NaN (a 0 × 0 picture) fails the comparison and is contained.
    return distance <= 0.2 ? PictureFit::Cover : PictureFit::Contain;
}

QString formatDurationBadge(std::chrono::milliseconds duration)
{
    // A negative duration counts as 0. 3,725,900 ms becomes 3725 s, then 62 minutes, and reads
    // 1:02:05.
    const qint64 seconds = std::max<qint64>(0, std::chrono::duration_cast<std::chrono::seconds>(duration).count());
    const qint64 minutes = seconds / 60;
    const QString ss = QStringLiteral("%1").arg(seconds % 60, 2, 10, QLatin1Char('0'));
    if (minutes < 60)
        return QString::number(minutes) + u':' + ss;
    return QString::number(minutes / 60) + u':' + QStringLiteral("%1").arg(minutes % 60, 2, 10, QLatin1Char('0')) + u':' + ss;
}

QString formatViewsFooter(qint64 views, const QDateTime &uploadDate, const QDateTime &now)
{
    return AppFormatters::formatCount(views) + (views == 1 ? QStringLiteral(" view") : QStringLiteral(" views"))
        + QStringLiteral(" • ") + AppFormatters::formatTimeAgo(uploadDate, now);
}
