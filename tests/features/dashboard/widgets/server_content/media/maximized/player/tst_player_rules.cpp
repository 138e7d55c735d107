/*
 * Checks the functions of player_rules against tables of inputs and expected results, with no
 * player, window or file involved. Qt Test runs the slot ending in _data first, then calls the
 * slot of the same name once per row, which fetches its columns by name and compares the
 * function's result. Times go in as whole microseconds, and many rows sit in pairs just below and
 * just at a limit, so a limit that moves or turns from inclusive to exclusive fails a named row.
 */
#include <QTest>

#include "features/dashboard/widgets/server_content/media/maximized/player/utils/player_rules.h"

using namespace player_rules;

namespace {

// Both constants count microseconds, the unit the rules take: 4400 * kMs is 4.4 s. As qint64 they
// also turn the products in the rows into the type of the columns.
constexpr qint64 kMs = 1000;
constexpr qint64 kS = 1'000'000;

} // namespace

// The players' rules as tables: time texts, bar fractions, seek steps, the output size and
// the volume's icon and text.
class TestPlayerRules : public QObject
{
    Q_OBJECT
private slots:
    // Qt Test pairs these slots by name: a test finds its table only while the names differ by
    // nothing but the _data ending.
    void formatsDurations_data();
    void formatsDurations();
    void timeStringShowsTheDurationOnceDoneOrPast_data();
    void timeStringShowsTheDurationOnceDoneOrPast();
    void bufferShowsFullNearTheEnd_data();
    void bufferShowsFullNearTheEnd();
    void playedFraction_data();
    void playedFraction();
    void seekSteps_data();
    void seekSteps();
    void outputSize_data();
    void outputSize();
    void volumeIconsAndText_data();
    void volumeIconsAndText();
};

void TestPlayerRules::formatsDurations_data()
{
    QTest::addColumn<qint64>("us");
    QTest::addColumn<QString>("text");
    // A row's value must have exactly its column's type, and a bare 0 would be an int, hence the
    // cast. The text literals are fine, as Qt Test turns them into QString.
    QTest::newRow("zero") << qint64(0) << "00:00";
    QTest::newRow("75 s") << 75 * kS << "01:15";
    QTest::newRow("9 min 5 s") << (9 * 60 + 5) * kS << "09:05";
    QTest::newRow("3 min 7 s") << (3 * 60 + 7) * kS << "03:07";
    // Parts of a second are dropped, not rounded: 3599.9 s stays 59:59 and does not become
    // 1:00:00.
    QTest::newRow("59 min 59.9 s") << (59 * 60 + 59) * kS + 900 * kMs << "59:59";
    // From one hour on an hour field appears, without a leading zero, while minutes and seconds
    // keep two digits.
    QTest::newRow("61 min") << 61 * 60 * kS << "1:01:00";
    QTest::newRow("1 h 2 min 3 s") << (3600 + 2 * 60 + 3) * kS << "1:02:03";
    QTest::newRow("1 h 2 min 5 s") << (3600 + 2 * 60 + 5) * kS << "1:02:05";
    QTest::newRow("10 h") << 10 * 3600 * kS << "10:00:00";
}

void TestPlayerRules::formatsDurations()
{
    QFETCH(qint64, us);
    QFETCH(QString, text);
    QCOMPARE(formatDuration(us), text);
}

void TestPlayerRules::timeStringShowsTheDurationOnceDoneOrPast_data()
{
    QTest::addColumn<qint64>("position");
    QTest::addColumn<qint64>("duration");
    QTest::addColumn<bool>("completed");
    QTest::addColumn<QString>("text");
    QTest::newRow("no duration yet") << qint64(0) << qint64(0) << false << "00:00 / 00:00";
    QTest::newRow("playing") << 65 * kS << 120 * kS << false << "01:05 / 02:00";
    // A clip can run past the duration it reported: 125 s of 120 s shows 02:00 on both sides, not
    // 02:05.
    QTest::newRow("past the reported duration") << 125 * kS << 120 * kS << false << "02:00 / 02:00";
    // Completion wins over the position: a clip that ended at 119 s still reads as fully played.
    QTest::newRow("completed early") << 119 * kS << 120 * kS << true << "02:00 / 02:00";
}

void TestPlayerRules::timeStringShowsTheDurationOnceDoneOrPast()
{
    QFETCH(qint64, position);
    QFETCH(qint64, duration);
    QFETCH(bool, completed);
    QFETCH(QString, text);
    QCOMPARE(timeString(position, duration, completed), text);
}

void TestPlayerRules::bufferShowsFullNearTheEnd_data()
{
    QTest::addColumn<qint64>("buffered");
    QTest::addColumn<qint64>("duration");
    QTest::addColumn<double>("fraction");
    // The margin that counts as full is smaller for short clips. With 5 s, 0.6 s left still shows
    // 4.4 / 5 = 0.88 and 0.5 s left shows full; with 60 s or 10 min, it is 1 s left that shows
    // full.
    QTest::newRow("5 s clip, 4.4 s") << 4400 * kMs << 5 * kS << 0.88;
    QTest::newRow("5 s clip, 4.5 s") << 4500 * kMs << 5 * kS << 1.0;
    QTest::newRow("60 s clip, 58.9 s") << 58900 * kMs << 60 * kS << 58.9 / 60;
    QTest::newRow("60 s clip, 59 s") << 59 * kS << 60 * kS << 1.0;
    // The .0 matters: 598 / 600 in integers would be 0, and an int besides, where the column holds
    // doubles.
    QTest::newRow("10 min clip, 9:58") << (9 * 60 + 58) * kS << 600 * kS << 598.0 / 600;
    QTest::newRow("10 min clip, 9:59") << (9 * 60 + 59) * kS << 600 * kS << 1.0;
    // Without a duration the bar is empty whatever has been buffered, so there is no division by
    // zero.
    QTest::newRow("no duration") << 3 * kS << qint64(0) << 0.0;
}

void TestPlayerRules::bufferShowsFullNearTheEnd()
{
    QFETCH(qint64, buffered);
    QFETCH(qint64, duration);
    QFETCH(double, fraction);
    QCOMPARE(bufferFillPercentage(buffered, duration, false), fraction);
}

void TestPlayerRules::playedFraction_data()
{
    QTest::addColumn<qint64>("position");
    QTest::addColumn<qint64>("duration");
    QTest::addColumn<bool>("completed");
    QTest::addColumn<double>("fraction");
    // 999 us is 0 whole milliseconds, so this counts as having no duration and gives 0.
    QTest::newRow("under 1 ms of duration") << qint64(500) << qint64(999) << false << 0.0;
    QTest::newRow("completed") << qint64(0) << 10 * kS << true << 1.0;
    // Both times are cut to milliseconds before dividing: 2500 / 10000 is 0.25, where the raw
    // microseconds would give 0.2500999.
    QTest::newRow("whole milliseconds") << qint64(2'500'999) << 10 * kS << false << 0.25;
    QTest::newRow("at the end") << 10 * kS << 10 * kS << false << 1.0;
}

void TestPlayerRules::playedFraction()
{
    QFETCH(qint64, position);
    QFETCH(qint64, duration);
    QFETCH(bool, completed);
    QFETCH(double, fraction);
    QCOMPARE(fillPercentage(position, duration, completed), fraction);
}

void TestPlayerRules::seekSteps_data()
{
    QTest::addColumn<qint64>("duration");
    QTest::addColumn<qint64>("step");
    QTest::newRow("29 s") << 29 * kS << kS;
    // The duration is not rounded before it is compared: 29.9 s still steps by 1 s, and 5 s begins
    // at exactly 30 s. The same holds for 299.9 s and 300 s.
    QTest::newRow("29.9 s") << 29900 * kMs << kS;
    QTest::newRow("30 s") << 30 * kS << 5 * kS;
    QTest::newRow("299 s") << 299 * kS << 5 * kS;
    QTest::newRow("299.9 s") << 299900 * kMs << 5 * kS;
    QTest::newRow("300 s") << 300 * kS << 10 * kS;
    QTest::newRow("12 min") << 720 * kS << 10 * kS;
}

void TestPlayerRules::seekSteps()
{
    QFETCH(qint64, duration);
    QFETCH(qint64, step);
    QCOMPARE(getSeekStep(duration), step);
}

void TestPlayerRules::outputSize_data()
{
    QTest::addColumn<int>("videoWidth");
    QTest::addColumn<int>("videoHeight");
    QTest::addColumn<double>("maxWidth");
    QTest::addColumn<double>("maxHeight");
    QTest::addColumn<double>("dpr");
    QTest::addColumn<double>("zoom");
    QTest::addColumn<QSize>("size");
    const double unbounded = std::numeric_limits<double>::infinity();
    QTest::newRow("half the video at 1.5") << 1920 << 1080 << 960.0 << 540.0 << 1.5 << 1.0 << QSize(1440, 810);
    // 960 x 540 at 2.5 would be 2400 x 1350, more pixels than the video has, so its own size is
    // the limit.
    QTest::newRow("capped at the video's own size") << 1920 << 1080 << 960.0 << 540.0 << 2.5 << 1.0 << QSize(1920, 1080);
    QTest::newRow("zoom counts") << 1920 << 1080 << 960.0 << 540.0 << 1.0 << 1.5 << QSize(1440, 810);
    // Rounding to even comes after the cap, so the height may exceed the video's by one: 811
    // becomes 812.
    QTest::newRow("odd rounds up to even") << 1000 << 811 << 1000.0 << 811.0 << 1.0 << 1.0 << QSize(1000, 812);
    // The tighter side decides: a height of 270 allows a width of 270 * 1920 / 1080 = 480 of the
    // 2000 on offer.
    QTest::newRow("letterboxed by height") << 1920 << 1080 << 2000.0 << 270.0 << 1.0 << 1.0 << QSize(480, 270);
    QTest::newRow("tiny is at least 2") << 1920 << 1080 << 1.0 << 1.0 << 1.0 << 1.0 << QSize(2, 2);
    QTest::newRow("no video size") << 0 << 1080 << 960.0 << 540.0 << 1.0 << 1.0 << QSize();
    QTest::newRow("empty space") << 1920 << 1080 << 0.0 << 540.0 << 1.0 << 1.0 << QSize();
    QTest::newRow("unbounded space") << 1920 << 1080 << unbounded << 540.0 << 1.0 << 1.0 << QSize();
}

void TestPlayerRules::outputSize()
{
    QFETCH(int, videoWidth);
    QFETCH(int, videoHeight);
    QFETCH(double, maxWidth);
    QFETCH(double, maxHeight);
    QFETCH(double, dpr);
    QFETCH(double, zoom);
    QFETCH(QSize, size);
    // Where no size can be worked out the optional is empty, and the invalid QSize() stands in for
    // it, which is what the last three rows expect.
    QCOMPARE(videoOutputSize(videoWidth, videoHeight, maxWidth, maxHeight, dpr, zoom).value_or(QSize()), size);
    QCOMPARE(roundUpToEven(811), 812);
    // A trace of floating point error must not push an even size up to 1442.
    QCOMPARE(roundUpToEven(1440.0000000001), 1440);
}

void TestPlayerRules::volumeIconsAndText_data()
{
    QTest::addColumn<double>("volume");
    QTest::addColumn<QString>("icon");
    QTest::addColumn<QString>("text");
    QTest::newRow("muted") << 0.0 << "assets/icons/volume-off.svg" << "0%";
    QTest::newRow("33.3") << 33.3 << "assets/icons/volume-low.svg" << "33%";
    // The icon goes by the exact volume and the text by the rounded one: 33.3 and 33.4 both read
    // 33% but have different icons, as 66.6 and 66.7 do at 67%.
    QTest::newRow("33.4") << 33.4 << "assets/icons/volume-medium.svg" << "33%";
    QTest::newRow("49.5") << 49.5 << "assets/icons/volume-medium.svg" << "50%";
    QTest::newRow("66.6") << 66.6 << "assets/icons/volume-medium.svg" << "67%";
    QTest::newRow("66.7") << 66.7 << "assets/icons/volume-high.svg" << "67%";
    QTest::newRow("full") << 100.0 << "assets/icons/volume-high.svg" << "100%";
}

void TestPlayerRules::volumeIconsAndText()
{
    QFETCH(double, volume);
    QFETCH(QString, icon);
    QFETCH(QString, text);
    QCOMPARE(volumeIcon(volume), icon);
    QCOMPARE(volumeText(volume), text);
}

// The rules need no window, so this main creates a QCoreApplication and the test runs without a
// display.
QTEST_GUILESS_MAIN(TestPlayerRules)
#include "tst_player_rules.moc"
