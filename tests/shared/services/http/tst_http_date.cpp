/*
 * Tests reading and writing of HTTP dates. HttpDate::parse takes the three forms known from HTTP,
 * parseCookieDate takes the looser spellings found in cookies, and format writes a single form in
 * GMT. In the tables an invalid QDateTime stands for text that must be refused.
 */
#include <QTest>

#include "shared/services/http/http_date.h"

class TestHttpDate : public QObject
{
    Q_OBJECT
private slots:
    void parse_data();
    void parse();
    void cookieDates_data();
    void cookieDates();
    void formatIsImfFixdate();
};

void TestHttpDate::parse_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<QDateTime>("expected");
    const QDateTime nov6(QDate(1994, 11, 6), QTime(8, 49, 37), Qt::UTC);
    QTest::newRow("IMF-fixdate") << QByteArray("Sun, 06 Nov 1994 08:49:37 GMT") << nov6;
    // The year has two digits here, and 94 must become 1994.
    QTest::newRow("RFC 850") << QByteArray("Sunday, 06-Nov-94 08:49:37 GMT") << nov6;
    // This form pads a one-digit day with a second blank.
    QTest::newRow("asctime") << QByteArray("Sun Nov  6 08:49:37 1994") << nov6;
    QTest::newRow("surrounding blanks") << QByteArray("  Sun, 06 Nov 1994 08:49:37 GMT ") << nov6;
    // The offset means the same as GMT, yet only the literal zone name is accepted.
    QTest::newRow("other zone") << QByteArray("Sun, 06 Nov 1994 08:49:37 +0000") << QDateTime();
    QTest::newRow("bad month") << QByteArray("Sun, 06 Foo 1994 08:49:37 GMT") << QDateTime();
    QTest::newRow("bad day name") << QByteArray("Xyz, 06 Nov 1994 08:49:37 GMT") << QDateTime();
    // Well formed but not a real day, so it must not roll over into March.
    QTest::newRow("31 February") << QByteArray("Sun, 31 Feb 1994 08:49:37 GMT") << QDateTime();
    QTest::newRow("hour 24") << QByteArray("Sun, 06 Nov 1994 24:00:00 GMT") << QDateTime();
    QTest::newRow("empty") << QByteArray("") << QDateTime();
    QTest::newRow("not a date") << QByteArray("yesterday") << QDateTime();
}

void TestHttpDate::parse()
{
    QFETCH(QByteArray, text);
    QFETCH(QDateTime, expected);
    const auto parsed = HttpDate::parse(text);
    // Comparing the two flags first makes a wrongly accepted text fail here, before its value is
    // looked at.
    QCOMPARE(parsed.has_value(), expected.isValid());
    if (parsed)
        QCOMPARE(*parsed, expected);
}

void TestHttpDate::cookieDates_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<QDateTime>("expected");
    const QDateTime when(QDate(2030, 1, 2), QTime(3, 4, 5), Qt::UTC);
    QTest::newRow("IMF-fixdate") << QByteArray("Wed, 02 Jan 2030 03:04:05 GMT") << when;
    // Dashes with a four-digit year mix two of the standard forms.
    QTest::newRow("dashes, four-digit year") << QByteArray("Wed, 02-Jan-2030 03:04:05 GMT") << when;
    // Two-digit years are split between centuries: 30 becomes 2030, while 70 in the next row
    // becomes 1970.
    QTest::newRow("two-digit year") << QByteArray("Wed, 02-Jan-30 03:04:05 GMT") << when;
    QTest::newRow("70 is 1970") << QByteArray("Thu, 01 Jan 70 00:00:00 GMT")
                                << QDateTime(QDate(1970, 1, 1), QTime(0, 0), Qt::UTC);
    // A date alone is refused and does not default to midnight.
    QTest::newRow("no time") << QByteArray("Wed, 02 Jan 2030") << QDateTime();
    QTest::newRow("garbage") << QByteArray("soon") << QDateTime();
}

void TestHttpDate::cookieDates()
{
    QFETCH(QByteArray, text);
    QFETCH(QDateTime, expected);
    const auto parsed = HttpDate::parseCookieDate(text);
    QCOMPARE(parsed.has_value(), expected.isValid());
    if (parsed)
        QCOMPARE(*parsed, expected);
}

void TestHttpDate::formatIsImfFixdate()
{
    // The same moment shown an hour ahead, 09:49:37 at +01:00, so writing the local clock time by
    // mistake would give 09 where 08 is expected.
    const QDateTime local = QDateTime(QDate(1994, 11, 6), QTime(8, 49, 37), Qt::UTC).toOffsetFromUtc(3600);
    QCOMPARE(HttpDate::format(local), QByteArray("Sun, 06 Nov 1994 08:49:37 GMT"));
    // Reading the written text back must give the same moment in UTC.
    QCOMPARE(*HttpDate::parse(HttpDate::format(local)), local.toUTC());
}

QTEST_GUILESS_MAIN(TestHttpDate)
#include "tst_http_date.moc"
