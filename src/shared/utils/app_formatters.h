#pragma once

#include <QDateTime>
#include <QString>

// Short English texts for byte counts, rates, counts and times. Independent of the system
// locale; times are shown in the local time zone. The optional `now` makes the clock explicit.
class AppFormatters
{
public:
    static QString formatProgressByteValue(qint64 bytes);
    static QString formatProgressAmount(qint64 doneBytes, qint64 totalBytes);
    static QString formatNetworkRate(double bytesPerSecond);
    static QString formatCount(qint64 count);
    static QString formatTimeAgo(const QDateTime &time,
                                 const QDateTime &now = QDateTime::currentDateTimeUtc());
    static QString formatExactDate(const QDateTime &time);
    static QString formatLocalTime(const QDateTime &time,
                                   const QDateTime &now = QDateTime::currentDateTimeUtc());
};
