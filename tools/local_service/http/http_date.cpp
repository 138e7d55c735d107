/*
 * Keeps one process-wide clock that can be shifted or stopped, and turns its instants into the
 * texts sent on the wire. A stopped instant takes precedence over the offset in now(). Conversions
 * through QDateTime keep milliseconds only.
 */
#include "http/http_date.h"

#include <QLocale>
#include <QTimeZone>

#include <optional>

namespace wire_time {

namespace {

std::chrono::microseconds g_offset{0};
std::optional<Instant> g_stoppedAt;

Instant systemNow()
{
    return std::chrono::time_point_cast<std::chrono::microseconds>(std::chrono::system_clock::now());
}

} // namespace

Instant now()
{
    return g_stoppedAt ? *g_stoppedAt : systemNow() + g_offset;
}

void setClock(std::chrono::microseconds offset, bool stopped)
{
    g_offset = offset;
    g_stoppedAt.reset();
    // The offset is applied before rounding down: stopping at 12:00:05.7 with an offset of 10 s
    // gives 12:00:15.
    if (stopped)
        g_stoppedAt = std::chrono::floor<std::chrono::seconds>(systemNow() + offset);
}

Instant fromDateTime(const QDateTime &dateTime)
{
    return Instant(std::chrono::milliseconds(dateTime.toMSecsSinceEpoch()));
}

QDateTime toDateTime(Instant instant)
{
    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(instant.time_since_epoch());
    return QDateTime::fromMSecsSinceEpoch(ms.count(), Qt::UTC);
}

QByteArray imfFixdate(Instant instant)
{
    // Day and month names are fixed English tokens whatever the process locale.
    return QLocale::c().toString(toDateTime(instant), QStringLiteral("ddd, dd MMM yyyy HH:mm:ss 'GMT'")).toLatin1();
}

QString iso(Instant instant)
{
    const auto us = instant.time_since_epoch().count();
    // The fraction is taken from the instant's own count because toDateTime() has dropped the
    // microseconds; padded to six digits, 42 becomes "000042".
    const qint64 fraction = ((us % 1000000) + 1000000) % 1000000;
    return toDateTime(instant).toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss")) + QLatin1Char('.')
        + QStringLiteral("%1").arg(fraction, 6, 10, QLatin1Char('0')) + QLatin1Char('Z');
}

} // namespace wire_time
