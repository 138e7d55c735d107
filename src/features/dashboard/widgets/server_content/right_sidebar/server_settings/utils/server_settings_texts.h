#pragma once

#include <QDateTime>
#include <QPointF>
#include <QSizeF>
#include <QString>

#include <chrono>
#include <optional>

// Texts and placements of the Members and Bans tabs, apart from their views.
namespace ServerSettingsTexts {

// Whole seconds, truncated towards zero, from `then` to `now` on the service's clock: `skew`
// (this machine's clock minus the service's) is taken off; none counts as zero.
qint64 elapsedSeconds(const QDateTime &then, const QDateTime &now, std::optional<std::chrono::microseconds> skew);

// "15:00", "1:01", "0:09": whole minutes, then seconds padded to two digits.
QString getCountdownText(qint64 seconds);

// "1 second ago", "0 seconds ago", "23 hours ago", "1 year ago": seconds, minutes, hours, days,
// then years of 365 days; nothing negative, plural unless exactly 1.
QString getTimeAgo(const QDateTime &then, const QDateTime &now, std::optional<std::chrono::microseconds> skew);

// `prefix` + "March 5, 2024 at 3:07 PM", in local time, in English whatever the locale.
QString sinceDate(const QString &prefix, const QDateTime &time);

// The member menu's top-left corner: at the pointer, moved left by its width when it would
// pass `rightLimit` (the card's right edge).
QPointF memberMenuPosition(QPointF pointer, qreal rightLimit, QSizeF menuSize);
// The ban menu's top-left corner: always left of the pointer, its right edge on it.
QPointF bannedUserMenuPosition(QPointF pointer, QSizeF menuSize);

} // namespace ServerSettingsTexts
