#pragma once

#include <QDateTime>
#include <QSizeF>
#include <QString>

#include <chrono>
#include <optional>

// The grid's geometry: 357 px cards, 10 px apart, as many columns as the width holds.
namespace media_grid_layout {

inline constexpr double cardWidth = 357;
inline constexpr double spacing = 10;

int columnCount(double width);
double rowWidth(int columns);

} // namespace media_grid_layout

// How a picture is fitted into its box.
enum class PictureFit { Cover, Contain, Fill };

// The automatic fit: cover for pictures within 20 % of 16:9, contain for all others and while
// the picture's size is unknown; an explicit fit always wins.
PictureFit chooseSmartFit(std::optional<PictureFit> explicitFit, std::optional<QSizeF> pictureSize, QSizeF box);

// The video badge: "m:ss" under an hour, "h:mm:ss" from one; whole seconds, truncated.
QString formatDurationBadge(std::chrono::milliseconds duration);

// The card's footer: "N view(s) • age".
QString formatViewsFooter(qint64 views, const QDateTime &uploadDate, const QDateTime &now = QDateTime::currentDateTimeUtc());
