/*
 * Checks the text and position helpers of ServerSettingsTexts with fixed inputs and without a
 * window or a service. Most tests are table driven: a _data slot fills named rows, and Qt Test
 * runs the slot of the same name once for each row, which fetches the columns by name. The present
 * moment and the clock skew are passed in as arguments, so the relative times do not depend on
 * when the test runs. The since-date texts depend on the time zone of the process, so their test
 * checks the zone before it compares.
 */
#include <QTest>

#include "features/dashboard/widgets/server_content/right_sidebar/server_settings/utils/server_settings_texts.h"

using namespace std::chrono_literals;

// The texts of the Members and Bans tabs: the countdown, the time since the last regeneration
// on the service's clock, the member and ban dates (run in New York with a German locale), and
// where the two option menus open.
class TestServerSettingsTexts : public QObject
{
    Q_OBJECT
private slots:
    void countdown_data();
    void countdown();
    void timeAgo_data();
    void timeAgo();
    void skewIsTakenOffBeforeTruncating();
    void sinceDate_data();
    void sinceDate();
    void menuPositions_data();
    void menuPositions();
};

void TestServerSettingsTexts::countdown_data()
{
    QTest::addColumn<qint64>("seconds");
    QTest::addColumn<QString>("text");
    QTest::newRow("900") << qint64(900) << "15:00";
    QTest::newRow("61") << qint64(61) << "1:01";
    QTest::newRow("9") << qint64(9) << "0:09";
    // 905 = 15 * 60 + 5: the minutes are not capped at a quarter of an hour.
    QTest::newRow("905, a date ahead") << qint64(905) << "15:05";
    QTest::newRow("1") << qint64(1) << "0:01";
}

void TestServerSettingsTexts::countdown()
{
    QFETCH(qint64, seconds);
    QFETCH(QString, text);
    QCOMPARE(ServerSettingsTexts::getCountdownText(seconds), text);
}

void TestServerSettingsTexts::timeAgo_data()
{
    QTest::addColumn<qint64>("secondsAgo");
    QTest::addColumn<QString>("text");
    QTest::newRow("now") << qint64(0) << "0 seconds ago";
    QTest::newRow("1 s") << qint64(1) << "1 second ago";
    QTest::newRow("59 s") << qint64(59) << "59 seconds ago";
    QTest::newRow("60 s") << qint64(60) << "1 minute ago";
    // 86340 s, one minute short of a day: the unit is cut down to whole hours, not rounded up to a
    // day.
    QTest::newRow("23 h 59 min") << qint64(23 * 3600 + 59 * 60) << "23 hours ago";
    QTest::newRow("1 day") << qint64(86400) << "1 day ago";
    // No weeks or months.
    QTest::newRow("29 days") << qint64(29 * 86400) << "29 days ago";
    QTest::newRow("364 days") << qint64(364 * 86400) << "364 days ago";
    // 364 days still count in days; 400 give one whole year and 730 = 2 * 365 give two.
    QTest::newRow("400 days") << qint64(400 * 86400) << "1 year ago";
    QTest::newRow("730 days") << qint64(730 * 86400) << "2 years ago";
    // A negative value puts the date after now, since the test subtracts it; the text then stops
    // at zero.
    QTest::newRow("5 s ahead") << qint64(-5) << "0 seconds ago";
    QTest::newRow("2 h ahead") << qint64(-7200) << "0 seconds ago";
}

void TestServerSettingsTexts::timeAgo()
{
    QFETCH(qint64, secondsAgo);
    QFETCH(QString, text);
    const QDateTime now = QDateTime(QDate(2026, 12, 17), QTime(18, 0), Qt::UTC);
    QCOMPARE(ServerSettingsTexts::getTimeAgo(now.addSecs(-secondsAgo), now, std::nullopt), text);
}

void TestServerSettingsTexts::skewIsTakenOffBeforeTruncating()
{
    const QDateTime now = QDateTime(QDate(2026, 12, 17), QTime(18, 0), Qt::UTC);
    // This machine 600.5 s ahead: 1499.4 s here are 898.9 s on the service's clock.
    const auto skew = std::optional<std::chrono::microseconds>(600500ms);
    // 1499.4 - 600.5 = 898.9, cut to 898. Cutting both numbers first would give 1499 - 600 = 899.
    const QDateTime then = now.addMSecs(-1499400);
    QCOMPARE(ServerSettingsTexts::elapsedSeconds(then, now, skew), qint64(898));
    QCOMPARE(ServerSettingsTexts::elapsedSeconds(then, now, std::nullopt), qint64(1499));
    // Ahead of now truncates towards zero, not down.
    QCOMPARE(ServerSettingsTexts::elapsedSeconds(now.addMSecs(4500), now, std::nullopt), qint64(-4));
    // 898 s are 14 min 58 s. With the skew left out, 1499 s would read 24 minutes.
    QCOMPARE(ServerSettingsTexts::getTimeAgo(then, now, skew), QStringLiteral("14 minutes ago"));
}

void TestServerSettingsTexts::sinceDate_data()
{
    QTest::addColumn<QDateTime>("time");
    QTest::addColumn<QString>("text");
    const QDate march5(2024, 3, 5);
    // The times are local and come out on a 12-hour clock: 15 becomes 3 PM, hour 0 becomes 12 AM
    // and hour 12 stays 12 PM.
    QTest::newRow("15:07") << QDateTime(march5, QTime(15, 7)) << "Member since March 5, 2024 at 3:07 PM";
    QTest::newRow("00:05") << QDateTime(march5, QTime(0, 5)) << "Member since March 5, 2024 at 12:05 AM";
    QTest::newRow("12:30") << QDateTime(march5, QTime(12, 30)) << "Member since March 5, 2024 at 12:30 PM";
    QTest::newRow("11:59") << QDateTime(QDate(2023, 12, 31), QTime(11, 59)) << "Member since December 31, 2023 at 11:59 AM";
    // Noon in UTC is seven in the morning in New York.
    QTest::newRow("UTC to the local zone") << QDateTime(QDate(2024, 1, 1), QTime(12, 0), Qt::UTC)
                                           << "Member since January 1, 2024 at 7:00 AM";
}

void TestServerSettingsTexts::sinceDate()
{
    QFETCH(QDateTime, time);
    QFETCH(QString, text);
    // New York is five hours behind UTC in January. In another zone the test stops here with the
    // reason instead of at a puzzling text difference.
    QVERIFY2(QDateTime(QDate(2024, 1, 1), QTime(12, 0), Qt::UTC).toLocalTime().time().hour() == 7,
             "runs with TZ=America/New_York");
    QCOMPARE(ServerSettingsTexts::sinceDate(QStringLiteral("Member since "), time), text);
    QCOMPARE(ServerSettingsTexts::sinceDate(QStringLiteral("Banned since "), time),
             QString(text).replace(QStringLiteral("Member"), QStringLiteral("Banned")));
}

void TestServerSettingsTexts::menuPositions_data()
{
    QTest::addColumn<QPointF>("pointer");
    QTest::addColumn<qreal>("rightLimit");
    QTest::addColumn<QPointF>("member");
    QTest::addColumn<QPointF>("banned");
    // The menu is 90 wide: 100 + 90 stays within 400, so the member menu opens at the pointer,
    // while the banned one ends there, at 100 - 90 = 10.
    QTest::newRow("room to the right") << QPointF(100, 40) << qreal(400) << QPointF(100, 40) << QPointF(10, 40);
    // 310 + 90 = 400: touching the limit still counts as fitting.
    QTest::newRow("exactly fits") << QPointF(310, 40) << qreal(400) << QPointF(310, 40) << QPointF(220, 40);
    // 311 + 90 = 401 is one past the limit, so the member menu flips to the left, to 311 - 90 =
    // 221.
    QTest::newRow("near the card's edge") << QPointF(311, 40) << qreal(400) << QPointF(221, 40) << QPointF(221, 40);
    QTest::newRow("ban card at x = 300") << QPointF(300, 500) << qreal(1200) << QPointF(300, 500) << QPointF(210, 500);
}

void TestServerSettingsTexts::menuPositions()
{
    QFETCH(QPointF, pointer);
    QFETCH(qreal, rightLimit);
    QFETCH(QPointF, member);
    QFETCH(QPointF, banned);
    const QSizeF menu(90, 75);
    QCOMPARE(ServerSettingsTexts::memberMenuPosition(pointer, rightLimit, menu), member);
    // This one takes no right limit: it opens to the left even where there is room on the right.
    // The height of 75 moves neither menu.
    QCOMPARE(ServerSettingsTexts::bannedUserMenuPosition(pointer, menu), banned);
}

QTEST_GUILESS_MAIN(TestServerSettingsTexts)
#include "tst_server_settings_texts.moc"
