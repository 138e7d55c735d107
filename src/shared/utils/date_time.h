#pragma once

#include <QDateTime>
#include <QString>
#include <QtGlobal>
#include <compare>
#include <optional>
#include <string_view>

// A point in time with microsecond precision that remembers whether it was given in UTC
// (the text carried a zone) or as a local wall-clock time (no zone). QDateTime keeps only
// milliseconds, so the instant is held as microseconds since the epoch. Its date in its own
// zone lies in the years 1 to 9999, the years that the text form writes with four digits, so
// every value written reads back.
class DateTime
{
public:
    DateTime() = default;
    // Nothing when the instant's date in that zone lies outside the years 1 to 9999.
    static std::optional<DateTime> fromMicrosecondsSinceEpoch(qint64 microseconds, bool isUtc);
    static DateTime currentLocal();

    // ISO-8601 calendar form: "YYYY-MM-DD", optionally followed by "T" or a space and
    // "HH:MM", optional ":SS", optional fraction, optional zone ("Z" or +HH, +HHMM, +HH:MM).
    // With a zone the result is UTC, without one it is local. Nothing for any other text,
    // nor for a time whose date in UTC (with a zone) lies outside the years 1 to 9999.
    static std::optional<DateTime> parse(QStringView text);
    static std::optional<DateTime> parse(std::string_view utf8);

    qint64 microsecondsSinceEpoch() const { return m_microseconds; }
    bool isUtc() const { return m_utc; }
    QDateTime toQDateTime() const;

    // "YYYY-MM-DDTHH:MM:SS.mmm", then "uuu" when the microseconds are not zero, then "Z"
    // for a UTC value; the fields are those of the value's own zone.
    QString toIsoString() const;

    bool operator==(const DateTime &) const = default;

private:
    DateTime(qint64 microseconds, bool utc) : m_microseconds(microseconds), m_utc(utc) {}
    qint64 m_microseconds = 0;
    bool m_utc = true;
};
