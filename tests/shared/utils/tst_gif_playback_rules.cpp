/*
 * Checks the rules that decide, after each frame, whether a GIF goes on, stops where it is or
 * returns to its first frame. The table-driven test plays GIFs without a clock: it hands each
 * frame's duration to advance() and moves the index as the returned step says. The other test
 * calls advance() by hand, past the intro and through a restart. The rules object remembers the
 * intro and its time, so the order of the calls matters.
 */
#include "shared/services/images/image_loader.h"
#include "shared/utils/gif_playback_rules.h"

#include <QTest>

using Step = GifPlaybackRules::Step;
// Lets Step be stored in the QVariant cells of the data table; it must stand before
// addColumn<Step>().
Q_DECLARE_METATYPE(Step)

class TestGifPlaybackRules : public QObject
{
    Q_OBJECT

private slots:
    void playsTheIntroThenOnlyWhileHovered_data();
    void playsTheIntroThenOnlyWhileHovered();
    void afterTheIntroFollowsTheHover();
};

void TestGifPlaybackRules::playsTheIntroThenOnlyWhileHovered_data()
{
    QTest::addColumn<QList<int>>("durations");
    QTest::addColumn<bool>("hovered");
    QTest::addColumn<bool>("ignoreBudget");
    QTest::addColumn<Step>("end");
    QTest::addColumn<int>("frameShown");
    QTest::addColumn<int>("introTime");

    const QList<int> tenShort(10, 100);
    const QList<int> eightLong(8, 1000);
    QTest::newRow("first loop, then the first frame") << tenShort << false << false << Step::ShowFirstAndStop << 0 << 1000;
    // The -1 leaves the frame unchecked. The intro time stays at 1000 through all 30 advances,
    // since it stops counting once the first loop is over.
    QTest::newRow("hovered at the loop's end keeps looping") << tenShort << true << false << Step::ShowNext << -1 << 1000;
    // Five frames of 1000 ms reach 5000 at index 4, with three still to come, so playback stops
    // there.
    QTest::newRow("budget stops a long loop") << eightLong << false << false << Step::KeepAndStop << 4 << 5000;
    QTest::newRow("budget ignored: whole loop") << eightLong << false << true << Step::ShowFirstAndStop << 0 << 8000;
    QTest::newRow("exactly 5000 at the loop's end") << QList<int>(5, 1000) << false << false << Step::ShowFirstAndStop << 0 << 5000;
    QTest::newRow("above 5000 at the loop's end") << QList<int>{1000, 1000, 1000, 1000, 1500} << false << false
                                                  << Step::KeepAndStop << 4 << 5500;
    QTest::newRow("zero-length frames count 100 ms") << QList<int>{0, 0, -5} << false << false << Step::ShowFirstAndStop << 0 << 300;
}

void TestGifPlaybackRules::playsTheIntroThenOnlyWhileHovered()
{
    QFETCH(QList<int>, durations);
    QFETCH(bool, hovered);
    QFETCH(bool, ignoreBudget);
    QFETCH(Step, end);
    QFETCH(int, frameShown);
    QFETCH(int, introTime);

    GifPlaybackRules rules;
    const int count = int(durations.size());
    int index = 0;
    Step step = Step::ShowNext;
    // Run far past the first loop; a playback that goes on is still going at the end.
    for (int advances = 0; advances < 3 * count && step == Step::ShowNext; ++advances) {
        // The raw duration passes through frameDuration() first, which turns zero and negative
        // values into 100 ms: three such frames give 300.
        step = rules.advance(index, count, DecodedImage::frameDuration(durations[index]), hovered, ignoreBudget);
        if (step == Step::ShowNext)
            index = (index + 1) % count;
        else if (step == Step::ShowFirstAndStop)
            index = 0;
    }
    QCOMPARE(step, end);
    if (frameShown >= 0)
        QCOMPARE(index, frameShown);
    QVERIFY(rules.introOver());
    QCOMPARE(rules.introTimeMs(), introTime);
}

void TestGifPlaybackRules::afterTheIntroFollowsTheHover()
{
    GifPlaybackRules rules;
    QCOMPARE(rules.advance(0, 2, 100, false, false), Step::ShowNext);
    QCOMPARE(rules.advance(1, 2, 100, false, false), Step::ShowFirstAndStop);
    QCOMPARE(rules.advance(0, 2, 100, true, false), Step::ShowNext);
    // After the intro, a frame that ends without hover stops playback where it is, even on the
    // loop's last frame.
    QCOMPARE(rules.advance(1, 2, 100, false, false), Step::KeepAndStop);
    QCOMPARE(rules.introTimeMs(), 200);
    rules.restartIntro();
    QVERIFY(rules.inIntro());
    QCOMPARE(rules.introTimeMs(), 0);
}

QTEST_GUILESS_MAIN(TestGifPlaybackRules)
#include "tst_gif_playback_rules.moc"
