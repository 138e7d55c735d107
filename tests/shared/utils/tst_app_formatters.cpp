/*
 * Checks the texts AppFormatters makes for sizes, rates, counts and times, one table for each
 * function. Many rows sit right at a border, where rounding, a change of unit or a change of day
 * decides the result. The time rows depend on the zone that main sets before the application
 * object exists, and initTestCase confirms it before the tables are used.
 */
#include <QLocale>
#include <QTest>

#include <ctime>

#include "shared/utils/app_formatters.h"

// Local times are checked in one fixed zone with daylight saving (set before Qt reads it), and
// under a German default locale to show that no text depends on the system's language.
class TestAppFormatters : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void progressByteValue_data();
    void progressByteValue();
    void progressAmount_data();
    void progressAmount();
    void networkRate_data();
    void networkRate();
    void count_data();
    void count();
    void timeAgo_data();
    void timeAgo();
    void exactDate_data();
    void exactDate();
    void localTime_data();
    void localTime();
};

namespace {

// Read in the process's time zone, so the instant it names depends on the TZ value set in main.
QDateTime local(int year, int month, int day, int hour, int minute)
{
    return QDateTime(QDate(year, month, day), QTime(hour, minute));
}

QDateTime utc(int year, int month, int day, int hour, int minute)
{
    return QDateTime(QDate(year, month, day), QTime(hour, minute), Qt::UTC);
}

} // namespace

void TestAppFormatters::initTestCase()
{
    // One hour ahead of UTC in winter and two in summer shows that the zone is in force. Without
    // it the local time rows would fail for reasons unrelated to the formatters.
    QCOMPARE(local(2024, 1, 15, 12, 0).offsetFromUtc(), 3600);
    QCOMPARE(local(2024, 7, 15, 12, 0).offsetFromUtc(), 7200);
    // German writes a decimal comma and its own month names, so texts such as "0.5 KB" and "05
    // March" show that the default locale is not used.
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
}

void TestAppFormatters::progressByteValue_data()
{
    QTest::addColumn<qint64>("bytes");
    QTest::addColumn<QString>("text");
    // QTest wants a cell to have exactly its column's type, hence the qint64 around plain numbers.
    QTest::newRow("nothing") << qint64(0) << "0.0 KB";
    QTest::newRow("negative") << qint64(-7) << "0.0 KB";
    QTest::newRow("one byte") << qint64(1) << "0.0 KB";
    QTest::newRow("half a KB") << qint64(512) << "0.5 KB";
    // 256 / 1024 is exactly 0.25. Ties go up, where rounding to even would give 0.2.
    QTest::newRow("tie 0.25 rounds up") << qint64(256) << "0.3 KB";
    QTest::newRow("1.5 KB") << qint64(1536) << "1.5 KB";
    // The border is 999.95 * 1024 = 1023948.8 bytes. From the next whole byte on, one decimal
    // would round to 1000.0 KB, so the text moves to MB. The MB border below follows the same rule
    // at 1048523571.2 bytes.
    QTest::newRow("last count below 999.95 KB") << qint64(1023948) << "999.9 KB";
    QTest::newRow("first count from 999.95 KB") << qint64(1023949) << "1.0 MB";
    QTest::newRow("one MB") << qint64(1048576) << "1.0 MB";
    QTest::newRow("tie 1.25 MB rounds up") << qint64(1310720) << "1.3 MB";
    QTest::newRow("last count below 999.95 MB") << qint64(1048523571) << "999.9 MB";
    QTest::newRow("first count from 999.95 MB") << qint64(1048523572) << "1.0 GB";
    QTest::newRow("one GB") << qint64(1073741824) << "1.0 GB";
    // GB is the largest unit, so the number just keeps growing: 2048 * 1073741824 bytes.
    QTest::newRow("beyond a thousand GB") << qint64(1099511627776) * 2 << "2048.0 GB";
}

void TestAppFormatters::progressByteValue()
{
    QFETCH(qint64, bytes);
    QFETCH(QString, text);
    QCOMPARE(AppFormatters::formatProgressByteValue(bytes), text);
}

void TestAppFormatters::progressAmount_data()
{
    QTest::addColumn<qint64>("done");
    QTest::addColumn<qint64>("total");
    QTest::addColumn<QString>("text");
    // Each side picks its own unit, so the two may differ.
    QTest::newRow("KB of MB") << qint64(1536) << qint64(1048576) << "1.5 KB / 1.0 MB";
    QTest::newRow("nothing yet") << qint64(0) << qint64(0) << "0.0 KB / 0.0 KB";
}

void TestAppFormatters::progressAmount()
{
    QFETCH(qint64, done);
    QFETCH(qint64, total);
    QFETCH(QString, text);
    QCOMPARE(AppFormatters::formatProgressAmount(done, total), text);
}

void TestAppFormatters::networkRate_data()
{
    QTest::addColumn<double>("rate");
    QTest::addColumn<QString>("text");
    QTest::newRow("zero") << 0.0 << "0 B/s";
    QTest::newRow("tie 2.5 rounds up") << 2.5 << "3 B/s";
    QTest::newRow("1023.4") << 1023.4 << "1023 B/s";
    // Here the unit is chosen before rounding: 1023.6 is below 1024 and stays in B/s, though it
    // rounds to 1024. The rows just below one MB/s and one GB/s show the same, unlike the byte
    // values above.
    QTest::newRow("1023.6") << 1023.6 << "1024 B/s";
    QTest::newRow("one KB/s") << 1024.0 << "1.0 KB/s";
    QTest::newRow("tie 1.25 KB/s rounds up") << 1280.0 << "1.3 KB/s";
    QTest::newRow("just below one MB/s") << 1048575.0 << "1024.0 KB/s";
    QTest::newRow("one MB/s") << 1048576.0 << "1.0 MB/s";
    QTest::newRow("just below one GB/s") << 1073741823.0 << "1024.0 MB/s";
    QTest::newRow("one GB/s") << 1073741824.0 << "1.0 GB/s";
}

void TestAppFormatters::networkRate()
{
    QFETCH(double, rate);
    QFETCH(QString, text);
    QCOMPARE(AppFormatters::formatNetworkRate(rate), text);
}

void TestAppFormatters::count_data()
{
    QTest::addColumn<qint64>("count");
    QTest::addColumn<QString>("text");
    QTest::newRow("zero") << qint64(0) << "0";
    QTest::newRow("negative") << qint64(-42) << "-42";
    QTest::newRow("no grouping") << qint64(9999) << "9999";
    // Shortening starts at 10000 in steps of a thousand, and a decimal of zero is dropped: "10k",
    // not "10.0k".
    QTest::newRow("10k") << qint64(10000) << "10k";
    QTest::newRow("12.3k") << qint64(12345) << "12.3k";
    QTest::newRow("15.5k") << qint64(15500) << "15.5k";
    QTest::newRow("tie 10.05k rounds up") << qint64(10050) << "10.1k";
    QTest::newRow("below 999.95k") << qint64(999949) << "999.9k";
    // 999.95 rounds up to 1000 but keeps its "k", because the unit follows from the count itself.
    // "m" begins at exactly 1000000.
    QTest::newRow("999.95k") << qint64(999950) << "1000k";
    QTest::newRow("999999") << qint64(999999) << "1000k";
    QTest::newRow("1m") << qint64(1000000) << "1m";
    QTest::newRow("1.2m") << qint64(1234567) << "1.2m";
    QTest::newRow("999999999") << qint64(999999999) << "1000m";
    QTest::newRow("1b") << qint64(1000000000) << "1b";
    QTest::newRow("tie 1.25b rounds up") << qint64(1250000000) << "1.3b";
}

void TestAppFormatters::count()
{
    QFETCH(qint64, count);
    QFETCH(QString, text);
    QCOMPARE(AppFormatters::formatCount(count), text);
}

void TestAppFormatters::timeAgo_data()
{
    constexpr qint64 second = 1000;
    constexpr qint64 minute = 60 * second;
    constexpr qint64 hour = 60 * minute;
    constexpr qint64 day = 24 * hour;
    QTest::addColumn<qint64>("elapsedMs");
    QTest::addColumn<QString>("text");
    QTest::newRow("now") << qint64(0) << "1 second ago";
    QTest::newRow("under a second") << 999 * 1LL << "1 second ago";
    // A negative elapsed time puts the moment after now. It reads like the smallest past value, so
    // a clock that is slightly off shows no odd text.
    QTest::newRow("in the future") << -5 * second << "1 second ago";
    QTest::newRow("days in the future") << -3 * day << "1 second ago";
    QTest::newRow("one second") << second << "1 second ago";
    QTest::newRow("two seconds") << 2 * second << "2 seconds ago";
    // Units are cut off, not rounded: 59.999 seconds still reads 59, and a day less one
    // millisecond reads 23 hours.
    QTest::newRow("59 s") << 59 * second + 999 << "59 seconds ago";
    QTest::newRow("one minute") << minute << "1 minute ago";
    QTest::newRow("59 min") << 59 * minute + 59 * second << "59 minutes ago";
    QTest::newRow("one hour") << hour << "1 hour ago";
    QTest::newRow("just under a day") << day - 1 << "23 hours ago";
    QTest::newRow("one day") << day << "1 day ago";
    QTest::newRow("six days") << 7 * day - 1 << "6 days ago";
    QTest::newRow("one week") << 7 * day << "1 week ago";
    // 29 / 7 gives 4 whole weeks; from 30 days on, months of 30 days take over.
    QTest::newRow("29 days") << 29 * day << "4 weeks ago";
    QTest::newRow("30 days") << 30 * day << "1 month ago";
    // 364 / 30 gives 12 whole months, so "12 months ago" appears just before the 365-day year
    // begins.
    QTest::newRow("364 days") << 364 * day << "12 months ago";
    QTest::newRow("365 days") << 365 * day << "1 year ago";
    QTest::newRow("730 days") << 730 * day << "2 years ago";
}

void TestAppFormatters::timeAgo()
{
    QFETCH(qint64, elapsedMs);
    QFETCH(QString, text);
    // Noon UTC on the day the clocks go forward in the test's zone. A day earlier the local offset
    // was an hour less, so subtracting local clock readings would turn "23 hours ago" into "1 day
    // ago" in the second comparison.
    const QDateTime now = utc(2024, 3, 31, 12, 0);
    QCOMPARE(AppFormatters::formatTimeAgo(now.addMSecs(-elapsedMs), now), text);
    // The same instant given in local time reads the same.
    QCOMPARE(AppFormatters::formatTimeAgo(now.addMSecs(-elapsedMs).toLocalTime(), now), text);
}

void TestAppFormatters::exactDate_data()
{
    QTest::addColumn<QDateTime>("time");
    QTest::addColumn<QString>("text");
    QTest::newRow("afternoon") << local(2024, 3, 5, 14, 7) << "05 March 2024 at 02:07 PM";
    QTest::newRow("half past midnight") << local(2024, 1, 9, 0, 30) << "09 January 2024 at 12:30 AM";
    QTest::newRow("noon") << local(2024, 6, 21, 12, 0) << "21 June 2024 at 12:00 PM";
    QTest::newRow("before noon") << local(2024, 9, 30, 11, 59) << "30 September 2024 at 11:59 AM";
    QTest::newRow("end of year") << local(2024, 12, 31, 23, 59) << "31 December 2024 at 11:59 PM";
    // 23:30 UTC is 00:30 the next day in the test's zone, so the day changes along with the hour.
    QTest::newRow("UTC shown in local time") << utc(2024, 1, 1, 23, 30) << "02 January 2024 at 12:30 AM";
    QTest::newRow("invalid") << QDateTime() << "";
}

void TestAppFormatters::exactDate()
{
    QFETCH(QDateTime, time);
    QFETCH(QString, text);
    QCOMPARE(AppFormatters::formatExactDate(time), text);
}

void TestAppFormatters::localTime_data()
{
    QTest::addColumn<QDateTime>("now");
    QTest::addColumn<QDateTime>("time");
    QTest::addColumn<QString>("text");
    // The same calendar day gives only the time, the day before gives "Yesterday", and other days,
    // future ones included, give the date. Hours have no leading zero here, unlike in the exact
    // date.
    const QDateTime now = local(2024, 3, 5, 10, 0);
    QTest::newRow("today") << now << local(2024, 3, 5, 9, 5) << "9:05 AM";
    QTest::newRow("today at midnight") << now << local(2024, 3, 5, 0, 0) << "12:00 AM";
    QTest::newRow("today, later") << now << local(2024, 3, 5, 23, 59) << "11:59 PM";
    QTest::newRow("today at noon") << now << local(2024, 3, 5, 12, 0) << "12:00 PM";
    QTest::newRow("yesterday evening") << now << local(2024, 3, 4, 21, 40) << "Yesterday at 9:40 PM";
    QTest::newRow("yesterday's last minute") << now << local(2024, 3, 4, 23, 59) << "Yesterday at 11:59 PM";
    QTest::newRow("yesterday's first minute") << now << local(2024, 3, 4, 0, 0) << "Yesterday at 12:00 AM";
    // One minute before the previous row, 34 hours and 1 minute before now. The change of date
    // decides, not the hours that have passed.
    QTest::newRow("two days ago") << now << local(2024, 3, 3, 23, 59) << "2024-03-03 11:59 PM";
    QTest::newRow("tomorrow") << now << local(2024, 3, 6, 0, 1) << "2024-03-06 12:01 AM";
    QTest::newRow("long ago") << local(2025, 1, 1, 12, 0) << local(2024, 3, 5, 14, 7) << "2024-03-05 2:07 PM";
    QTest::newRow("UTC yesterday, local today") << now << utc(2024, 3, 4, 23, 30) << "12:30 AM";
    // Now is 00:30 on 6 March in local time, so both values must be converted before their days
    // are compared.
    QTest::newRow("now given in UTC") << utc(2024, 3, 5, 23, 30) << local(2024, 3, 6, 0, 15) << "12:15 AM";
    // 31 March 2024 has 23 hours here, 27 October 2024 has 25.
    QTest::newRow("on the spring change day") << local(2024, 3, 31, 10, 0) << local(2024, 3, 30, 21, 40)
                                              << "Yesterday at 9:40 PM";
    QTest::newRow("day after spring change") << local(2024, 4, 1, 0, 30) << local(2024, 3, 31, 21, 40)
                                             << "Yesterday at 9:40 PM";
    // Only 46 and a half hours have passed because of the missing hour, yet two dates lie between,
    // so this is not "Yesterday".
    QTest::newRow("day after spring change, two days") << local(2024, 4, 1, 23, 30) << local(2024, 3, 30, 23, 59)
                                                       << "2024-03-30 11:59 PM";
    // The extra hour makes this 48 hours and 45 minutes, and it is still the previous date.
    QTest::newRow("day after autumn change") << local(2024, 10, 28, 23, 50) << local(2024, 10, 27, 0, 5)
                                             << "Yesterday at 12:05 AM";
    QTest::newRow("invalid") << now << QDateTime() << "";
}

void TestAppFormatters::localTime()
{
    QFETCH(QDateTime, now);
    QFETCH(QDateTime, time);
    QFETCH(QString, text);
    QCOMPARE(AppFormatters::formatLocalTime(time, now), text);
}

// Written out instead of using a QTest main macro, because TZ must be set, and tzset must make the
// C library read it, before the application object or any test uses local time.
int main(int argc, char **argv)
{
    qputenv("TZ", "Europe/Berlin");
    tzset();
    QCoreApplication app(argc, argv);
    TestAppFormatters test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_app_formatters.moc"
