/*
 * Turns byte amounts, rates, counts and times into short English texts. Small helpers do the
 * rounding, zero padding and twelve-hour clock; the public methods pick a unit or date form and
 * join the pieces. Month names and AM or PM are spelled out in the code, so the system locale has
 * no effect. Nothing is kept between calls.
 */
#include "shared/utils/app_formatters.h"

#include <array>

namespace {

constexpr double kKiB = 1024.0;
constexpr double kMiB = 1048576.0;
constexpr double kGiB = 1073741824.0;
// A value at or above this would print as 1000.0 with one decimal, so the next unit takes over.
constexpr double kUnitSwitch = 999.95;

constexpr qint64 kMsPerSecond = 1000;
constexpr qint64 kMsPerMinute = 60 * kMsPerSecond;
constexpr qint64 kMsPerHour = 60 * kMsPerMinute;
constexpr qint64 kMsPerDay = 24 * kMsPerHour;

// QString::number rounds halves up from the exact binary value, as the texts need; printf-style
// formatting rounds them to even.
QString fixed(double value, int decimals)
{
    return QString::number(value, 'f', decimals);
}

QString trimmed(double value)
{
    // Rounds first and then looks for ".0", so 12.04 becomes "12.0" and then "12", while 12.34
    // stays "12.3".
    QString text = fixed(value, 1);
    if (text.endsWith(QLatin1String(".0")))
        text.chop(2);
    return text;
}

QString twoDigits(int value)
{
    return QStringLiteral("%1").arg(value, 2, 10, QLatin1Char('0'));
}

int hourOnTwelveHourClock(int hour)
{
    // Midnight (0) and noon (12) both show as 12, and 13 shows as 1; meridiem tells the first two
    // apart.
    const int h = hour % 12;
    return h == 0 ? 12 : h;
}

QLatin1String meridiem(int hour)
{
    return hour < 12 ? QLatin1String("AM") : QLatin1String("PM");
}

QString clockText(const QTime &time)
{
    return QString::number(hourOnTwelveHourClock(time.hour())) + QLatin1Char(':')
           + twoDigits(time.minute()) + QLatin1Char(' ') + meridiem(time.hour());
}

QString ago(qint64 n, QLatin1String unit)
{
    QString text = QString::number(n) + QLatin1Char(' ') + unit;
    if (n != 1)
        text += QLatin1Char('s');
    return text + QLatin1String(" ago");
}

} // namespace

QString AppFormatters::formatProgressByteValue(qint64 bytes)
{
    // Negative amounts land here too.
    if (bytes < 1)
        return QStringLiteral("0.0 KB");
    const double kilobytes = double(bytes) / kKiB;
    // Compared with the rounding limit, not 1024: 1023949 bytes are just over 999.95 KB and print
    // as "1.0 MB".
    if (kilobytes < kUnitSwitch)
        return fixed(kilobytes, 1) + QLatin1String(" KB");
    const double megabytes = double(bytes) / kMiB;
    if (megabytes >= kUnitSwitch)
        return fixed(double(bytes) / kGiB, 1) + QLatin1String(" GB");
    return fixed(megabytes, 1) + QLatin1String(" MB");
}

QString AppFormatters::formatProgressAmount(qint64 doneBytes, qint64 totalBytes)
{
    return formatProgressByteValue(doneBytes) + QLatin1String(" / ") + formatProgressByteValue(totalBytes);
}

QString AppFormatters::formatNetworkRate(double bytesPerSecond)
{
    // Rates change unit at the exact power of 1024, unlike the amounts above, so 1047552 bytes per
    // second prints as "1023.0 KB/s".
    if (bytesPerSecond >= kGiB)
        return fixed(bytesPerSecond / kGiB, 1) + QLatin1String(" GB/s");
    if (bytesPerSecond >= kMiB)
        return fixed(bytesPerSecond / kMiB, 1) + QLatin1String(" MB/s");
    if (bytesPerSecond >= kKiB)
        return fixed(bytesPerSecond / kKiB, 1) + QLatin1String(" KB/s");
    return fixed(bytesPerSecond, 0) + QLatin1String(" B/s");
}

QString AppFormatters::formatCount(qint64 count)
{
    // Shown in full up to 9999; from there 10000 gives "10k" and 12345 gives "12.3k".
    if (count < 10000)
        return QString::number(count);
    if (count < 1000000)
        return trimmed(double(count) / 1e3) + QLatin1Char('k');
    // Billions are tested before the millions, which take whatever is left: 2500000000 gives
    // "2.5b" and 1500000 gives "1.5m".
    if (count > 999999999)
        return trimmed(double(count) / 1e9) + QLatin1Char('b');
    return trimmed(double(count) / 1e6) + QLatin1Char('m');
}

QString AppFormatters::formatTimeAgo(const QDateTime &time, const QDateTime &now)
{
    // Compares instants, so the two times may be in different time zones. An invalid time gives 0.
    const qint64 elapsed = time.msecsTo(now);
    // Integer division cuts towards zero, so a time in the future never counts whole units.
    const qint64 days = elapsed / kMsPerDay;
    // Years count as 365 days and months as 30, so 364 days read "12 months ago" and 365 read "1
    // year ago". The largest unit must be tested first, as each test has only a lower bound.
    if (days >= 365)
        return ago(days / 365, QLatin1String("year"));
    if (days >= 30)
        return ago(days / 30, QLatin1String("month"));
    if (days >= 7)
        return ago(days / 7, QLatin1String("week"));
    if (days >= 1)
        return ago(days, QLatin1String("day"));
    if (const qint64 hours = elapsed / kMsPerHour; hours >= 1)
        return ago(hours, QLatin1String("hour"));
    if (const qint64 minutes = elapsed / kMsPerMinute; minutes >= 1)
        return ago(minutes, QLatin1String("minute"));
    const qint64 seconds = elapsed / kMsPerSecond;
    // Less than a second, a time in the future and an invalid time all read "1 second ago".
    return ago(seconds > 0 ? seconds : 1, QLatin1String("second"));
}

QString AppFormatters::formatExactDate(const QDateTime &time)
{
    if (!time.isValid())
        return {};
    static constexpr std::array<const char *, 12> months = {
        "January", "February", "March",     "April",   "May",      "June",
        "July",    "August",   "September", "October", "November", "December"};
    const QDateTime local = time.toLocalTime();
    const QDate date = local.date();
    const QTime clock = local.time();
    // Day and hour are both padded, as in "05 March 2024 at 02:07 PM". QDate counts months from 1,
    // the array from 0.
    return twoDigits(date.day()) + QLatin1Char(' ') + QLatin1String(months[date.month() - 1])
           + QLatin1Char(' ') + QString::number(date.year()) + QLatin1String(" at ")
           + twoDigits(hourOnTwelveHourClock(clock.hour())) + QLatin1Char(':')
           + twoDigits(clock.minute()) + QLatin1Char(' ') + meridiem(clock.hour());
}

QString AppFormatters::formatLocalTime(const QDateTime &time, const QDateTime &now)
{
    if (!time.isValid())
        return {};
    const QDateTime local = time.toLocalTime();
    const QDate date = local.date();
    // Both times become local before their dates are compared, so the calendar day decides, not 24
    // hours: 23:50 seen at 00:10 reads "Yesterday at 11:50 PM".
    const QDate today = now.toLocalTime().date();
    const QString clock = clockText(local.time());
    if (date == today)
        return clock;
    if (date == today.addDays(-1))
        return QLatin1String("Yesterday at ") + clock;
    // Older and future dates get the full form, with the hour unpadded: "2024-03-05 2:07 PM".
    return QString::number(date.year()) + QLatin1Char('-') + twoDigits(date.month()) + QLatin1Char('-')
           + twoDigits(date.day()) + QLatin1Char(' ') + clock;
}
