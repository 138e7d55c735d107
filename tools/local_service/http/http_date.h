#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QString>

#include <chrono>

// Wire forms of time: the IMF-fixdate of HTTP headers and the ISO-8601 texts of JSON bodies.
namespace wire_time {

using Instant = std::chrono::sys_time<std::chrono::microseconds>;

Instant now();
Instant fromDateTime(const QDateTime &dateTime);
QDateTime toDateTime(Instant instant);

// "Sun, 06 Nov 1994 08:49:37 GMT"
QByteArray imfFixdate(Instant instant);

// "2026-12-15T08:49:37.123456Z": UTC with microseconds.
QString iso(Instant instant);

} // namespace wire_time
