/*
 * Reads and writes HTTP dates. parse() tries three strict patterns, one per form, while
 * parseCookieDate() cuts the text into tokens and takes the fields in whatever order they come.
 * Both look months up with monthIndex() and end in makeUtc(), which refuses impossible dates and
 * times. format() writes English names from the same tables, whatever the locale.
 */
#include "shared/services/http/http_date.h"

#include <QList>
#include <QRegularExpression>
#include <array>

namespace {

constexpr std::array<const char *, 12> kMonths = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                                   "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
// Monday comes first to match QDate::dayOfWeek(), which counts from 1 for Monday; format() indexes
// with that number less one.
constexpr std::array<const char *, 7> kDays = {"Mon", "Tue", "Wed", "Thu", "Fri", "Sat", "Sun"};
constexpr std::array<const char *, 7> kLongDays = {"Monday", "Tuesday", "Wednesday", "Thursday",
                                                    "Friday", "Saturday", "Sunday"};

int monthIndex(QByteArrayView name)
{
    for (int i = 0; i < 12; ++i) {
        if (name.compare(kMonths[i], Qt::CaseInsensitive) == 0)
            return i + 1;
    }
    return 0;
}

// Case counts here, unlike for months: "Sun" passes, "sun" does not. Whether the day fits the date
// is not checked.
template <size_t N> bool isDayName(QByteArrayView name, const std::array<const char *, N> &names)
{
    for (const char *day : names) {
        if (name == QByteArrayView(day))
            return true;
    }
    return false;
}

// Callers pass digits only, so no field is negative and upper bounds suffice. QDate refuses days
// such as 31 April; 23:59:60 becomes 23:59:59.
std::optional<QDateTime> makeUtc(int year, int month, int day, int hour, int minute, int second)
{
    const QDate date(year, month, day);
    if (!date.isValid() || hour > 23 || minute > 59 || second > 60)
        return std::nullopt;
    // A leap second is read as the last second of its minute.
    const QTime time(hour, minute, std::min(second, 59));
    return QDateTime(date, time, Qt::UTC);
}

} // namespace

namespace HttpDate {

std::optional<QDateTime> parse(QByteArrayView text)
{
    const QString input = QString::fromLatin1(text.data(), text.size()).trimmed();
    static const QRegularExpression imf(QStringLiteral(
        "^([A-Za-z]{3}), (\\d{2}) ([A-Za-z]{3}) (\\d{4}) (\\d{2}):(\\d{2}):(\\d{2}) GMT$"));
    static const QRegularExpression rfc850(QStringLiteral(
        "^([A-Za-z]+), (\\d{2})-([A-Za-z]{3})-(\\d{2}) (\\d{2}):(\\d{2}):(\\d{2}) GMT$"));
    static const QRegularExpression asctime(QStringLiteral(
        "^([A-Za-z]{3}) ([A-Za-z]{3}) ([ \\d]\\d) (\\d{2}):(\\d{2}):(\\d{2}) (\\d{4})$"));

    auto number = [](const QRegularExpressionMatch &m, int group) { return m.captured(group).trimmed().toInt(); };
    // The three patterns exclude one another, so a text that matches one but has a wrong day or
    // month name fails at once.
    if (const auto m = imf.match(input); m.hasMatch()) {
        if (!isDayName(m.captured(1).toLatin1(), kDays) || monthIndex(m.captured(3).toLatin1()) == 0)
            return std::nullopt;
        return makeUtc(number(m, 4), monthIndex(m.captured(3).toLatin1()), number(m, 2), number(m, 5),
                       number(m, 6), number(m, 7));
    }
    if (const auto m = rfc850.match(input); m.hasMatch()) {
        if (!isDayName(m.captured(1).toLatin1(), kLongDays) || monthIndex(m.captured(3).toLatin1()) == 0)
            return std::nullopt;
        // Two-digit years more than 50 years ahead belong to the previous century.
        int year = number(m, 4) + 2000;
        // With 2024 as the current year, 94 gives 2094, past 2074, and becomes 1994, while 74
        // stays 2074.
        if (year > QDate::currentDate().year() + 50)
            year -= 100;
        return makeUtc(year, monthIndex(m.captured(3).toLatin1()), number(m, 2), number(m, 5), number(m, 6),
                       number(m, 7));
    }
    if (const auto m = asctime.match(input); m.hasMatch()) {
        if (!isDayName(m.captured(1).toLatin1(), kDays) || monthIndex(m.captured(2).toLatin1()) == 0)
            return std::nullopt;
        return makeUtc(number(m, 7), monthIndex(m.captured(2).toLatin1()), number(m, 3), number(m, 4),
                       number(m, 5), number(m, 6));
    }
    return std::nullopt;
}

// Each token fills the first empty field that it fits, tried as clock, day, month, year; others,
// such as "Sun" or "GMT", are passed over. "06-Nov-94 08:49:37" gives day 6, month 11, year 94 and
// then the clock.
std::optional<QDateTime> parseCookieDate(QByteArrayView text)
{
    // The colon, 0x3A, is left out so that a time stays one token. The unsigned cast keeps bytes
    // from 0x80 up from turning negative; they count as token text.
    auto isDelimiter = [](char c) {
        const auto u = static_cast<unsigned char>(c);
        return u == 0x09 || (u >= 0x20 && u <= 0x2F) || (u >= 0x3B && u <= 0x40) || (u >= 0x5B && u <= 0x60) ||
               (u >= 0x7B && u <= 0x7E);
    };
    QList<QByteArrayView> tokens;
    qsizetype start = -1;
    for (qsizetype i = 0; i <= text.size(); ++i) {
        const bool delimiter = i == text.size() || isDelimiter(text[i]);
        if (delimiter && start >= 0) {
            tokens << text.sliced(start, i - start);
            start = -1;
        } else if (!delimiter && start < 0) {
            start = i;
        }
    }

    // Takes min to max digits that end the token or are followed by a non-digit: with 1 and 2,
    // "06th" gives 6 but "1994" fails, which keeps a four-digit year from being taken as the day.
    auto leadingDigits = [](QByteArrayView token, int min, int max, int *value) {
        qsizetype n = 0;
        while (n < token.size() && n < max && token[n] >= '0' && token[n] <= '9')
            ++n;
        if (n < min || (n < token.size() && token[n] >= '0' && token[n] <= '9'))
            return false;
        *value = QByteArray(token.data(), n).toInt();
        return true;
    };

    std::optional<std::array<int, 3>> clock;
    std::optional<int> dayOfMonth, month, year;
    for (const QByteArrayView token : tokens) {
        if (!clock) {
            const QList<QByteArray> parts = QByteArray(token.data(), token.size()).split(':');
            if (parts.size() == 3) {
                std::array<int, 3> values{};
                bool ok = true;
                for (int i = 0; i < 3 && ok; ++i)
                    ok = leadingDigits(parts[i], 1, 2, &values[i]);
                if (ok) {
                    clock = values;
                    continue;
                }
            }
        }
        int value = 0;
        if (!dayOfMonth && leadingDigits(token, 1, 2, &value)) {
            dayOfMonth = value;
            continue;
        }
        // The length test guards first(3). Only three letters count, so "November" is 11 too.
        if (!month && token.size() >= 3 && monthIndex(token.first(3)) != 0) {
            month = monthIndex(token.first(3));
            continue;
        }
        if (!year && leadingDigits(token, 2, 4, &value)) {
            year = value;
            continue;
        }
    }
    if (!clock || !dayOfMonth || !month || !year)
        return std::nullopt;
    // 94 becomes 1994 and 24 becomes 2024; a three-digit year such as 101 stays and fails the 1601
    // limit.
    int fullYear = *year;
    if (fullYear >= 70 && fullYear <= 99)
        fullYear += 1900;
    else if (fullYear >= 0 && fullYear <= 69)
        fullYear += 2000;
    if (*dayOfMonth < 1 || *dayOfMonth > 31 || fullYear < 1601)
        return std::nullopt;
    return makeUtc(fullYear, *month, *dayOfMonth, (*clock)[0], (*clock)[1], (*clock)[2]);
}

// Needs a valid time, because its weekday and month index the tables. Converts to UTC first, since
// the text states GMT.
QByteArray format(const QDateTime &time)
{
    const QDateTime utc = time.toUTC();
    const QDate date = utc.date();
    const QTime clock = utc.time();
    return QByteArray(kDays[date.dayOfWeek() - 1]) + ", " + QByteArray::number(date.day()).rightJustified(2, '0') +
           ' ' + kMonths[date.month() - 1] + ' ' + QByteArray::number(date.year()).rightJustified(4, '0') + ' ' +
           QByteArray::number(clock.hour()).rightJustified(2, '0') + ':' +
           QByteArray::number(clock.minute()).rightJustified(2, '0') + ':' +
           QByteArray::number(clock.second()).rightJustified(2, '0') + " GMT";
}

} // namespace HttpDate
