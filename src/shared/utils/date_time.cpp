#include "shared/utils/date_time.h"

#include <QDate>
#include <QTime>
#include <QTimeZone>

namespace {

constexpr qint64 microsPerMilli = 1000;
constexpr qint64 unixEpochJulianDay = 2440588;

qint64 floorDiv(qint64 value, qint64 divisor)
{
    const qint64 quotient = value / divisor;
    return (value % divisor != 0 && (value < 0) != (divisor < 0)) ? quotient - 1 : quotient;
}

// A cursor over the text that reads fixed-width digit groups.
class Scanner
{
public:
    explicit Scanner(QStringView text) : m_text(text) {}

    bool atEnd() const { return m_pos >= m_text.size(); }
    QChar peek() const { return atEnd() ? QChar() : m_text[m_pos]; }
    bool take(QChar c)
    {
        if (peek() != c)
            return false;
        ++m_pos;
        return true;
    }
    std::optional<int> digits(int count)
    {
        int value = 0;
        for (int i = 0; i < count; ++i) {
            const QChar c = peek();
            if (c < u'0' || c > u'9')
                return std::nullopt;
            value = value * 10 + (c.unicode() - u'0');
            ++m_pos;
        }
        return value;
    }
    bool peekDigit() const { return !atEnd() && peek() >= u'0' && peek() <= u'9'; }

private:
    QStringView m_text;
    qsizetype m_pos = 0;
};

struct Fields
{
    QDate date;
    int hour = 0, minute = 0, second = 0, microsecond = 0;
    std::optional<int> zoneOffsetSeconds;
};

std::optional<Fields> scan(QStringView text)
{
    Scanner in(text);
    Fields fields;
    const auto year = in.digits(4);
    if (!year || !in.take(u'-'))
        return std::nullopt;
    const auto month = in.digits(2);
    if (!month || !in.take(u'-'))
        return std::nullopt;
    const auto day = in.digits(2);
    if (!day)
        return std::nullopt;
    fields.date = QDate(*year, *month, *day);
    if (!fields.date.isValid())
        return std::nullopt;
    if (in.atEnd())
        return fields;

    if (!in.take(u'T') && !in.take(u' '))
        return std::nullopt;
    const auto hour = in.digits(2);
    if (!hour || !in.take(u':'))
        return std::nullopt;
    const auto minute = in.digits(2);
    if (!minute || *hour > 23 || *minute > 59)
        return std::nullopt;
    fields.hour = *hour;
    fields.minute = *minute;
    if (in.take(u':')) {
        const auto second = in.digits(2);
        if (!second || *second > 59)
            return std::nullopt;
        fields.second = *second;
        if (in.take(u'.') || in.take(u',')) {
            if (!in.peekDigit())
                return std::nullopt;
            // Digits past the microseconds are dropped.
            int scale = 100000;
            while (in.peekDigit()) {
                const int digit = *in.digits(1);
                fields.microsecond += digit * scale;
                scale /= 10;
            }
        }
    }
    if (in.atEnd())
        return fields;

    if (in.take(u'Z')) {
        fields.zoneOffsetSeconds = 0;
    } else {
        const QChar sign = in.peek();
        if (!in.take(u'+') && !in.take(u'-'))
            return std::nullopt;
        const auto zoneHours = in.digits(2);
        if (!zoneHours)
            return std::nullopt;
        int zoneMinutes = 0;
        if (!in.atEnd()) {
            in.take(u':');
            const auto minutes = in.digits(2);
            if (!minutes || *minutes > 59)
                return std::nullopt;
            zoneMinutes = *minutes;
        }
        const int offset = *zoneHours * 3600 + zoneMinutes * 60;
        fields.zoneOffsetSeconds = sign == u'-' ? -offset : offset;
    }
    if (!in.atEnd())
        return std::nullopt;
    return fields;
}

// Milliseconds since the epoch of a local wall-clock time; a time that the local zone skips
// (a daylight-saving gap) takes the offset in force just after it.
qint64 localWallClockToEpochMs(const QDate &date, const QTime &time)
{
    const QDateTime local(date, time, Qt::LocalTime);
    if (local.isValid())
        return local.toMSecsSinceEpoch();
    const qint64 asUtc = QDateTime(date, time, Qt::UTC).toMSecsSinceEpoch();
    const int offset = QDateTime::fromMSecsSinceEpoch(asUtc, Qt::LocalTime).offsetFromUtc();
    return asUtc - qint64(offset) * 1000;
}

QString pad(qint64 value, int width) { return QString::number(value).rightJustified(width, u'0'); }

QString formatYear(int year)
{
    if (year >= 0 && year <= 9999)
        return pad(year, 4);
    return (year < 0 ? QStringLiteral("-") : QStringLiteral("+")) + pad(qAbs(year), 6);
}

} // namespace

DateTime DateTime::fromMicrosecondsSinceEpoch(qint64 microseconds, bool isUtc) { return DateTime(microseconds, isUtc); }

DateTime DateTime::currentLocal()
{
    return DateTime(QDateTime::currentMSecsSinceEpoch() * microsPerMilli, false);
}

std::optional<DateTime> DateTime::parse(QStringView text)
{
    const auto fields = scan(text);
    if (!fields)
        return std::nullopt;
    if (fields->zoneOffsetSeconds) {
        const qint64 seconds = (fields->date.toJulianDay() - unixEpochJulianDay) * 86400 + fields->hour * 3600
                               + fields->minute * 60 + fields->second - *fields->zoneOffsetSeconds;
        return DateTime(seconds * 1000000 + fields->microsecond, true);
    }
    const QTime time(fields->hour, fields->minute, fields->second, fields->microsecond / 1000);
    return DateTime(localWallClockToEpochMs(fields->date, time) * microsPerMilli + fields->microsecond % 1000, false);
}

QDateTime DateTime::toQDateTime() const
{
    return QDateTime::fromMSecsSinceEpoch(floorDiv(m_microseconds, microsPerMilli), m_utc ? Qt::UTC : Qt::LocalTime);
}

QString DateTime::toIsoString() const
{
    const QDateTime value = toQDateTime();
    const QDate date = value.date();
    const QTime time = value.time();
    const qint64 micros = m_microseconds - floorDiv(m_microseconds, microsPerMilli) * microsPerMilli;
    QString text = formatYear(date.year()) + u'-' + pad(date.month(), 2) + u'-' + pad(date.day(), 2) + u'T'
                   + pad(time.hour(), 2) + u':' + pad(time.minute(), 2) + u':' + pad(time.second(), 2) + u'.'
                   + pad(time.msec(), 3);
    if (micros != 0)
        text += pad(micros, 3);
    if (m_utc)
        text += u'Z';
    return text;
}
