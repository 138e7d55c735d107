/*
 * Builds the English time phrases and works out the menu positions, with no state of its own:
 * callers pass in both instants and the clock skew. Elapsed time is computed in microseconds by
 * one helper that two functions share. elapsedSeconds() lets a negative result through, while
 * getTimeAgo() raises it to zero before picking a unit.
 */
#include "features/dashboard/widgets/server_content/right_sidebar/server_settings/utils/server_settings_texts.h"

#include <array>

namespace ServerSettingsTexts {

namespace {

qint64 elapsedMicroseconds(const QDateTime &then, const QDateTime &now, std::optional<std::chrono::microseconds> skew)
{
    // The scaling to microseconds comes before the skew is taken off, so its sub-millisecond part
    // counts. Instants 2000 ms apart with a skew of 500000 give 1500000, which the callers cut to
    // 1 second.
    return (now.toMSecsSinceEpoch() - then.toMSecsSinceEpoch()) * 1000 - (skew ? skew->count() : 0);
}

QString ago(qint64 n, QLatin1String unit)
{
    QString text = QString::number(n) + QLatin1Char(' ') + unit;
    if (n != 1)
        text += QLatin1Char('s');
    return text + QLatin1String(" ago");
}

} // namespace

qint64 elapsedSeconds(const QDateTime &then, const QDateTime &now, std::optional<std::chrono::microseconds> skew)
{
    // Integer division cuts towards zero, as the cooldown counts.
    return elapsedMicroseconds(then, now, skew) / 1000000;
}

QString getCountdownText(qint64 seconds)
{
    return QString::number(seconds / 60) + QLatin1Char(':') + QStringLiteral("%1").arg(seconds % 60, 2, 10, QLatin1Char('0'));
}

QString getTimeAgo(const QDateTime &then, const QDateTime &now, std::optional<std::chrono::microseconds> skew)
{
    const qint64 seconds = std::max<qint64>(0, elapsedMicroseconds(then, now, skew) / 1000000);
    if (seconds < 60)
        return ago(seconds, QLatin1String("second"));
    // Each unit is cut, not rounded: 3599 seconds reads as 59 minutes, and 3600 falls through to 1
    // hour.
    if (const qint64 minutes = seconds / 60; minutes < 60)
        return ago(minutes, QLatin1String("minute"));
    if (const qint64 hours = seconds / 3600; hours < 24)
        return ago(hours, QLatin1String("hour"));
    const qint64 days = seconds / 86400;
    if (days < 365)
        return ago(days, QLatin1String("day"));
    return ago(days / 365, QLatin1String("year"));
}

QString sinceDate(const QString &prefix, const QDateTime &time)
{
    static constexpr std::array<const char *, 12> months = {"January", "February", "March",     "April",   "May",      "June",
                                                            "July",    "August",   "September", "October", "November", "December"};
    if (!time.isValid())
        return {};
    const QDateTime local = time.toLocalTime();
    const QDate date = local.date();
    const int hour = local.time().hour();
    // Hours 0 and 12 both read as 12, and 15 becomes 3.
    const int twelve = hour % 12 == 0 ? 12 : hour % 12;
    return prefix + QLatin1String(months[date.month() - 1]) + QLatin1Char(' ') + QString::number(date.day())
           + QLatin1String(", ") + QString::number(date.year()) + QLatin1String(" at ") + QString::number(twelve)
           + QLatin1Char(':') + QStringLiteral("%1").arg(local.time().minute(), 2, 10, QLatin1Char('0'))
           + (hour < 12 ? QLatin1String(" AM") : QLatin1String(" PM"));
}

QPointF memberMenuPosition(QPointF pointer, qreal rightLimit, QSizeF menuSize)
{
    // With the pointer at 190, a width of 50 and a limit of 200, 240 passes the limit and x
    // becomes 140. Ending exactly on the limit does not move the menu.
    const qreal x = pointer.x() + menuSize.width() > rightLimit ? pointer.x() - menuSize.width() : pointer.x();
    return {x, pointer.y()};
}

QPointF bannedUserMenuPosition(QPointF pointer, QSizeF menuSize)
{
    return {pointer.x() - menuSize.width(), pointer.y()};
}

} // namespace ServerSettingsTexts
