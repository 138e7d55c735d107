#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QString>

#include <chrono>

// Wire forms of time: the IMF-fixdate of HTTP headers and the ISO-8601 texts of JSON bodies.
namespace wire_time {

using Instant = std::chrono::sys_time<std::chrono::microseconds>;

// The service's clock: the system's, moved by the offset set last, or standing still at the
// whole second it was stopped at (so a test knows to the microsecond what "date" and the
// times in bodies say). One clock per process: the in-process service of a test sets it.
Instant now();
void setClock(std::chrono::microseconds offset, bool stopped = false);
Instant fromDateTime(const QDateTime &dateTime);
QDateTime toDateTime(Instant instant);

// "Sun, 06 Nov 1994 08:49:37 GMT"
QByteArray imfFixdate(Instant instant);

// "2026-12-15T08:49:37.123456Z": UTC with microseconds.
QString iso(Instant instant);

} // namespace wire_time
