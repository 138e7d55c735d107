/*
 * Checks that DateTime reads and writes dates, times and zones exactly, using tables of texts and
 * the values they should give. Each table row goes in both as a QString and as UTF-8 bytes, and
 * the two ways in must agree on the value, the instant and what they refuse. Accepted texts are
 * also written out and parsed again, so a loss in either direction shows. The process's time zone
 * is set once before the tests, and the local-time checks rest on it.
 */
#include <QTest>

#include "shared/utils/date_time.h"

namespace {
// Records read their dates from the reply's UTF-8, which takes its own path for the usual shape.
std::optional<DateTime> parseUtf8(const QString &text)
{
    // The string view borrows the array's bytes, so the array is a named local that stays alive
    // until parse() has returned.
    const QByteArray utf8 = text.toUtf8();
    return DateTime::parse(std::string_view(utf8.constData(), size_t(utf8.size())));
}
} // namespace

// Local times are checked in a zone with daylight saving, so an offset mistake shows.
class TestDateTime : public QObject
{
    Q_OBJECT
private slots:
    // QtTest calls this once before the other functions, so the zone is in place before the first
    // local time is converted.
    void initTestCase() { qputenv("TZ", "Europe/Berlin"); }
    void parseAndWriteBack_data();
    void parseAndWriteBack();
    void zoneGivesTheInstant_data();
    void zoneGivesTheInstant();
    void localTimeUsesTheLocalZone();
    void rejected_data();
    void rejected();
};

void TestDateTime::parseAndWriteBack_data()
{
    // A text with Z or an offset must come back as UTC, one without stays local. The written form
    // has three fraction digits, or six when the microseconds are not whole milliseconds: .5
    // becomes .500, .123456 stays as it is.
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("utc");
    QTest::addColumn<QString>("written");
    QTest::newRow("date only is local midnight") << "2024-03-05" << false << "2024-03-05T00:00:00.000";
    QTest::newRow("space separator, no seconds") << "2024-03-05 14:07" << false << "2024-03-05T14:07:00.000";
    QTest::newRow("milliseconds") << "2024-03-05T14:07:09.5" << false << "2024-03-05T14:07:09.500";
    QTest::newRow("microseconds kept") << "2024-03-05T14:07:09.123456" << false << "2024-03-05T14:07:09.123456";
    // The seventh digit is cut off, not rounded: rounding would give .123457.
    QTest::newRow("digits past microseconds dropped") << "2024-03-05T14:07:09.1234569" << false
                                                      << "2024-03-05T14:07:09.123456";
    QTest::newRow("Z is UTC") << "2024-03-05T14:07:09.000001Z" << true << "2024-03-05T14:07:09.000001Z";
    QTest::newRow("offset moves to UTC") << "2024-03-05T14:07:09.25+02:00" << true << "2024-03-05T12:07:09.250Z";
    // The offset is subtracted to reach UTC, so a negative one moves the time forward: 01:00 plus
    // 1:30 is 02:30.
    QTest::newRow("offset without colon") << "2024-03-05T01:00:00-0130" << true << "2024-03-05T02:30:00.000Z";
    QTest::newRow("hour-only offset crosses the day") << "2024-03-05T23:30:00-03" << true << "2024-03-06T02:30:00.000Z";
    QTest::newRow("summer local time") << "2024-07-01T12:00:00" << false << "2024-07-01T12:00:00.000";
    QTest::newRow("leap day, comma fraction, space") << "2024-02-29 23:59:59,75Z" << true << "2024-02-29T23:59:59.750Z";
    QTest::newRow("long fraction with Z") << "0001-01-01T00:00:00.0000019Z" << true << "0001-01-01T00:00:00.000001Z";
    QTest::newRow("first UTC instant") << "0001-01-01T00:00:00Z" << true << "0001-01-01T00:00:00.000Z";
    // 00:30 at -01:00 is 01:30 in UTC, still in the first year. The same time at +01:00 would fall
    // before it and stands among the rejected texts.
    QTest::newRow("offset stays in the first year") << "0001-01-01T00:30:00-01:00" << true << "0001-01-01T01:30:00.000Z";
    QTest::newRow("last UTC instant") << "9999-12-31T23:59:59.999999Z" << true << "9999-12-31T23:59:59.999999Z";
    QTest::newRow("offset stays in the last year") << "9999-12-31T23:30:00+01:00" << true << "9999-12-31T22:30:00.000Z";
    QTest::newRow("first local day") << "0001-01-01T00:00:00" << false << "0001-01-01T00:00:00.000";
    QTest::newRow("last local second") << "9999-12-31T23:59:59.999999" << false << "9999-12-31T23:59:59.999999";
}

void TestDateTime::parseAndWriteBack()
{
    QFETCH(QString, text);
    QFETCH(bool, utc);
    QFETCH(QString, written);
    const auto value = DateTime::parse(text);
    // QVERIFY leaves the function on failure, so the optional is read below only when it holds a
    // value.
    QVERIFY(value);
    QCOMPARE(parseUtf8(text), value);
    QCOMPARE(value->isUtc(), utc);
    QCOMPARE(value->toIsoString(), written);
    QCOMPARE(DateTime::parse(value->toIsoString()), value);
}

void TestDateTime::zoneGivesTheInstant_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<qint64>("micros");
    QTest::newRow("epoch") << "1970-01-01T00:00:00Z" << qint64(0);
    // One microsecond before the epoch is -1, so the count must go on below zero without losing
    // the fraction.
    QTest::newRow("before the epoch keeps micros") << "1969-12-31T23:59:59.999999Z" << qint64(-1);
    QTest::newRow("offset") << "1970-01-01T01:00:00.000002+01:00" << qint64(2);
}

void TestDateTime::zoneGivesTheInstant()
{
    QFETCH(QString, text);
    QFETCH(qint64, micros);
    QCOMPARE(DateTime::parse(text)->microsecondsSinceEpoch(), micros);
    QCOMPARE(parseUtf8(text)->microsecondsSinceEpoch(), micros);
}

void TestDateTime::localTimeUsesTheLocalZone()
{
    // Berlin is UTC+1 in winter and UTC+2 in summer.
    QCOMPARE(DateTime::parse(u"2024-01-10T12:00:00")->microsecondsSinceEpoch(),
             DateTime::parse(u"2024-01-10T11:00:00Z")->microsecondsSinceEpoch());
    QCOMPARE(DateTime::parse(u"2024-07-10T12:00:00")->microsecondsSinceEpoch(),
             DateTime::parse(u"2024-07-10T10:00:00Z")->microsecondsSinceEpoch());
}

void TestDateTime::rejected_data()
{
    QTest::addColumn<QString>("text");
    // Each text is also its row's name. Several sit just beside a valid form: '/' comes right
    // before '0' in ASCII and ':' right after '9', so "03-0/" and "12:0::00" catch a digit test
    // that is open at one end.
    for (const char *text : {"", "2024", "2024-3-05", "2024-02-30", "2024-13-01", "2024-03-05T", "2024-03-05T24:00",
                             "2024-03-05T12", "2024-03-05T12:60", "2024-03-05T12:00:61", "2024-03-05T12:00:00.",
                             "2024-03-05T12:00:00Zx", "2024-03-05T12:00+1", "2024-03-05X12:00", "05/03/2024",
                             " 2024-03-05", "2024-03-05T12:00:00+02:", "0000-01-01T00:00:00Z", "2023-02-29T00:00:00Z",
                             "2024-03-05T23:59:60Z", "2024-03-05T24:00:00Z", "2024-03-05T12:00:00.Z", "2024-03-05T12:00:00.5xZ",
                             "2024-03-05T12:00:0aZ", "2024-03-05Z12:00:00Z", "202a-03-05T12:00:00Z",
                             "2024-03-0/T12:00:00Z", "2024-03-05T1:00:00.5Z", "2024-03-05T12:00-00Z", "2024-03-05T12:0::00Z",
                             // In UTC before the first year or after the last, which no text form can hold.
                             "0001-01-01T00:30:00+01:00", "0001-01-01T00:00:00.5+00:01", "9999-12-31T23:30:00-01:00"})
        QTest::newRow(text) << QString::fromLatin1(text);
}

void TestDateTime::rejected()
{
    QFETCH(QString, text);
    QVERIFY(!DateTime::parse(text));
    QVERIFY(!parseUtf8(text));
}

QTEST_GUILESS_MAIN(TestDateTime)
#include "tst_date_time.moc"
