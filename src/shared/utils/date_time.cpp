/*
 * Reads ISO date-time text into microseconds since the epoch and writes it back. UTF-8 text is
 * first tried against a fast check for one fixed shape; when that gives nothing, the general
 * scanner decides, so the fast path may accept only what the scanner would read the same way. Both
 * fill a Fields record, which fromFields() turns into an instant: by day arithmetic when the text
 * had a zone, by Qt's local-time rules when it had none. Every parsed value then passes the range
 * check in fromMicrosecondsSinceEpoch().
 */
#include "shared/utils/date_time.h"

#include <QDate>
#include <QTime>
#include <QTimeZone>
#include <bit>
#include <cstring>

namespace {

constexpr qint64 microsPerMilli = 1000;

// C++ division rounds toward zero; this rounds down, so instants before 1970 split correctly: -1
// over 1000 gives -1, which leaves a remainder of 999.
qint64 floorDiv(qint64 value, qint64 divisor)
{
    const qint64 quotient = value / divisor;
    return (value % divisor != 0 && (value < 0) != (divisor < 0)) ? quotient - 1 : quotient;
}

char32_t code(QChar c) { return c.unicode(); }
// The cast keeps bytes from 0x80 up positive where char is signed.
char32_t code(char c) { return static_cast<unsigned char>(c); }

// A cursor over the text (UTF-16 or UTF-8) that reads fixed-width digit groups.
template <typename View>
class Scanner
{
public:
    explicit Scanner(View text) : m_text(text) {}

    bool atEnd() const { return m_pos >= size_t(m_text.size()); }
    // Zero marks the end, so take() and peekDigit() need no bounds check of their own.
    char32_t peek() const { return atEnd() ? 0 : code(m_text[m_pos]); }
    bool take(char32_t c)
    {
        if (peek() != c)
            return false;
        ++m_pos;
        return true;
    }
    // There is no rewind: after a failure the cursor stands past the digits already read, so the
    // callers give up on the whole text.
    std::optional<int> digits(int count)
    {
        int value = 0;
        for (int i = 0; i < count; ++i) {
            const char32_t c = peek();
            if (c < U'0' || c > U'9')
                return std::nullopt;
            value = value * 10 + int(c - U'0');
            ++m_pos;
        }
        return value;
    }
    bool peekDigit() const { return peek() >= U'0' && peek() <= U'9'; }

private:
    View m_text;
    size_t m_pos = 0;
};

// Days since 1970-01-01 of a proleptic Gregorian date.
qint64 daysFromCivil(int year, int month, int day)
{
    // The year is counted from March, which puts the leap day at its end; January and February
    // belong to the year before.
    year -= month <= 2;
    // Plain division is enough because callers pass years from 1 up, so the shifted year is at
    // least 0.
    const int era = year / 400;
    const int yearOfEra = year - era * 400;
    // With March as month 0, the fraction gives the days before the month: March 0, April 155 / 5
    // = 31, May 308 / 5 = 61.
    const int dayOfYear = (153 * (month + (month > 2 ? -3 : 9)) + 2) / 5 + day - 1;
    const int dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
    // An era is 400 years, or 146097 days. For 1970-01-01 the sum is 4 * 146097 + 135080 = 719468,
    // so the result is 0.
    return qint64(era) * 146097 + dayOfEra - 719468;
}

// As QDate takes it: there is no year 0.
bool isValidDate(int year, int month, int day)
{
    static constexpr int monthDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    // The month must be checked before it indexes the table.
    if (year < 1 || month < 1 || month > 12 || day < 1)
        return false;
    const bool leap = year % 4 == 0 && (year % 100 != 0 || year % 400 == 0);
    return day <= monthDays[month - 1] + (month == 2 && leap ? 1 : 0);
}

// The parts as written in the text; an empty zoneOffsetSeconds means that no zone was given and
// makes the value local.
struct Fields
{
    int year = 0, month = 0, day = 0;
    int hour = 0, minute = 0, second = 0, microsecond = 0;
    std::optional<int> zoneOffsetSeconds;
};

// Reads from left to right and may stop successfully after the date, after the time or after the
// zone; parts not reached keep their zero defaults.
template <typename View> std::optional<Fields> scan(View text)
{
    Scanner<View> in(text);
    Fields fields;
    const auto year = in.digits(4);
    if (!year || !in.take(U'-'))
        return std::nullopt;
    const auto month = in.digits(2);
    if (!month || !in.take(U'-'))
        return std::nullopt;
    const auto day = in.digits(2);
    if (!day)
        return std::nullopt;
    if (!isValidDate(*year, *month, *day))
        return std::nullopt;
    fields.year = *year;
    fields.month = *month;
    fields.day = *day;
    if (in.atEnd())
        return fields;

    if (!in.take(U'T') && !in.take(U' '))
        return std::nullopt;
    const auto hour = in.digits(2);
    if (!hour || !in.take(U':'))
        return std::nullopt;
    const auto minute = in.digits(2);
    if (!minute || *hour > 23 || *minute > 59)
        return std::nullopt;
    fields.hour = *hour;
    fields.minute = *minute;
    if (in.take(U':')) {
        const auto second = in.digits(2);
        if (!second || *second > 59)
            return std::nullopt;
        fields.second = *second;
        if (in.take(U'.') || in.take(U',')) {
            if (!in.peekDigit())
                return std::nullopt;
            // Digits past the microseconds are dropped.
            int scale = 100000;
            while (in.peekDigit()) {
                const int digit = *in.digits(1);
                fields.microsecond += digit * scale;
                // The first digit weighs 100000, so ".5" gives 500000; after six digits the weight
                // is 0 and further digits add nothing.
                scale /= 10;
            }
        }
    }
    if (in.atEnd())
        return fields;

    if (in.take(U'Z')) {
        fields.zoneOffsetSeconds = 0;
    } else {
        // The sign is kept here because take() moves the cursor past it.
        const char32_t sign = in.peek();
        if (!in.take(U'+') && !in.take(U'-'))
            return std::nullopt;
        const auto zoneHours = in.digits(2);
        if (!zoneHours)
            return std::nullopt;
        int zoneMinutes = 0;
        if (!in.atEnd()) {
            in.take(U':');
            const auto minutes = in.digits(2);
            if (!minutes || *minutes > 59)
                return std::nullopt;
            zoneMinutes = *minutes;
        }
        const int offset = *zoneHours * 3600 + zoneMinutes * 60;
        fields.zoneOffsetSeconds = sign == U'-' ? -offset : offset;
    }
    if (!in.atEnd())
        return std::nullopt;
    return fields;
}

// The shape the service sends, "YYYY-MM-DDTHH:MM:SS[.fraction]Z", read without the general
// scanner; anything else (or out of range) is left to it.
std::optional<Fields> scanUsualUtc(std::string_view text)
{
    // Twenty bytes is the shape without a fraction. The check also keeps both eight-byte reads and
    // the fixed indexes below in bounds.
    if (text.size() < 20 || text.back() != 'Z')
        return std::nullopt;
    // "YYYY-MM-" and "DDTHH:MM" as two little-endian words, checked eight bytes at a time: each
    // digit byte has the high nibble 3 and a low nibble that stays below 16 with 6 added.
    static_assert(std::endian::native == std::endian::little);
    // Copying with memcpy is valid at any alignment.
    const auto word = [&](size_t at) {
        quint64 value;
        std::memcpy(&value, text.data() + at, sizeof value);
        return value;
    };
    // For one byte: '9' has the low nibble 9, and 9 + 6 = 15 leaves the high nibble clear, while
    // ':' has 10, and 16 sets it. The largest sum is 21, so nothing carries into the next byte.
    const auto allDigits = [](quint64 bytes, quint64 mask) {
        return (bytes & (mask << 4)) == (0x3030303030303030ULL & (mask << 4))
               && (((bytes & mask) + (0x0606060606060606ULL & mask)) & (mask << 4)) == 0;
    };
    const quint64 date = word(0);
    const quint64 time = word(8);
    constexpr quint64 dateDigits = 0x000F0F000F0F0F0FULL; // bytes 0-3, 5, 6
    constexpr quint64 timeDigits = 0x0F0F000F0F000F0FULL; // bytes 0, 1, 3, 4, 6, 7
    const char separator = text[10];
    // The first text byte is the lowest in the word: '-' (0x2D) must stand at 4 and 7, and ':'
    // (0x3A) at byte 5 of the second word, which is text[13].
    if ((date & 0xFF0000FF00000000ULL) != 0x2D00002D00000000ULL || (time & 0x0000FF0000000000ULL) != 0x00003A0000000000ULL
        || (separator != 'T' && separator != ' ') || text[16] != ':' || !allDigits(date, dateDigits)
        || !allDigits(time, timeDigits))
        return std::nullopt;
    const auto digit = [&](size_t at) { return int(static_cast<unsigned char>(text[at])) - '0'; };
    const auto pair = [&](size_t at) { return digit(at) * 10 + digit(at + 1); };
    // As unsigned, a character below '0' wraps to a huge number, so one comparison with 9 rejects
    // both sides.
    const unsigned secondTens = unsigned(digit(17));
    const unsigned secondOnes = unsigned(digit(18));
    if (secondTens > 9 || secondOnes > 9)
        return std::nullopt;
    Fields fields;
    fields.year = pair(0) * 100 + pair(2);
    fields.month = pair(5);
    fields.day = pair(8);
    fields.hour = pair(11);
    fields.minute = pair(14);
    fields.second = int(secondTens * 10 + secondOnes);
    if (!isValidDate(fields.year, fields.month, fields.day) || fields.hour > 23 || fields.minute > 59 || fields.second > 59)
        return std::nullopt;
    // This is the index of the 'Z': 19 means no fraction, and 20 a separator with no digit after
    // it.
    const size_t fractionEnd = text.size() - 1;
    if (fractionEnd > 19) {
        if ((text[19] != '.' && text[19] != ',') || fractionEnd == 20)
            return std::nullopt;
        int scale = 100000;
        for (size_t i = 20; i < fractionEnd; ++i) {
            const unsigned d = unsigned(digit(i));
            if (d > 9)
                return std::nullopt;
            fields.microsecond += int(d) * scale;
            scale /= 10;
        }
    }
    fields.zoneOffsetSeconds = 0;
    return fields;
}

// Milliseconds since the epoch of a local wall-clock time; a time that the local zone skips
// (a daylight-saving gap) takes the offset in force just after it.
qint64 localWallClockToEpochMs(const QDate &date, const QTime &time)
{
    const QDateTime local(date, time, Qt::LocalTime);
    if (local.isValid())
        return local.toMSecsSinceEpoch();
    // Reads the clock time as UTC, asks the zone for its offset at that instant and subtracts it:
    // with an offset of 7200 s, 02:30 becomes 00:30 UTC.
    const qint64 asUtc = QDateTime(date, time, Qt::UTC).toMSecsSinceEpoch();
    const int offset = QDateTime::fromMSecsSinceEpoch(asUtc, Qt::LocalTime).offsetFromUtc();
    return asUtc - qint64(offset) * 1000;
}

QString pad(qint64 value, int width) { return QString::number(value).rightJustified(width, u'0'); }

constexpr int firstYear = 1;
constexpr int lastYear = 9999;
constexpr qint64 microsPerDay = qint64(86400) * 1000000;

} // namespace

std::optional<DateTime> DateTime::fromMicrosecondsSinceEpoch(qint64 microseconds, bool isUtc)
{
    const DateTime value(microseconds, isUtc);
    if (isUtc) {
        static const qint64 first = daysFromCivil(firstYear, 1, 1) * microsPerDay;
        // The upper bound is exclusive: the first microsecond of the year 10000.
        static const qint64 afterLast = daysFromCivil(lastYear + 1, 1, 1) * microsPerDay;
        if (microseconds < first || microseconds >= afterLast)
            return std::nullopt;
        return value;
    }
    // The local bounds depend on the zone's offset at the instant, so the local year is worked out
    // instead of comparing with fixed numbers.
    const int year = value.toQDateTime().date().year();
    if (year < firstYear || year > lastYear)
        return std::nullopt;
    return value;
}

DateTime DateTime::currentLocal()
{
    // The system clock is read in milliseconds, so the last three microsecond digits are 0.
    return DateTime(QDateTime::currentMSecsSinceEpoch() * microsPerMilli, false);
}

namespace {
std::optional<DateTime> fromFields(const std::optional<Fields> &fields)
{
    if (!fields)
        return std::nullopt;
    if (fields->zoneOffsetSeconds) {
        // The offset is subtracted to reach UTC: 12:00+02:00 becomes 10:00.
        const qint64 seconds = daysFromCivil(fields->year, fields->month, fields->day) * 86400 + fields->hour * 3600
                               + fields->minute * 60 + fields->second - *fields->zoneOffsetSeconds;
        // The range is checked after the shift, so 0001-01-01T00:00+01:00 gives nothing: in UTC it
        // falls before the year 1.
        return DateTime::fromMicrosecondsSinceEpoch(seconds * 1000000 + fields->microsecond, true);
    }
    // QTime holds only milliseconds. Of 123456 microseconds, 123 go in here and the other 456 are
    // added after the conversion.
    const QTime time(fields->hour, fields->minute, fields->second, fields->microsecond / 1000);
    return DateTime::fromMicrosecondsSinceEpoch(
        localWallClockToEpochMs(QDate(fields->year, fields->month, fields->day), time) * microsPerMilli + fields->microsecond % 1000, false);
}
} // namespace

std::optional<DateTime> DateTime::parse(QStringView text) { return fromFields(scan(text)); }

std::optional<DateTime> DateTime::parse(std::string_view utf8)
{
    if (const auto usual = scanUsualUtc(utf8))
        return fromFields(usual);
    return fromFields(scan(utf8));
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
    // Rounding down keeps this between 0 and 999 before 1970 too, in step with the milliseconds
    // that toQDateTime() shows.
    const qint64 micros = m_microseconds - floorDiv(m_microseconds, microsPerMilli) * microsPerMilli;
    QString text = pad(date.year(), 4) + u'-' + pad(date.month(), 2) + u'-' + pad(date.day(), 2) + u'T'
                   + pad(time.hour(), 2) + u':' + pad(time.minute(), 2) + u':' + pad(time.second(), 2) + u'.'
                   + pad(time.msec(), 3);
    if (micros != 0)
        text += pad(micros, 3);
    if (m_utc)
        text += u'Z';
    return text;
}
