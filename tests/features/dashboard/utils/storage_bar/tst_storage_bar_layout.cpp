/*
 * Checks layoutStorageBar, which turns coloured byte counts and a capacity into pills with a start
 * and an end as fractions of the bar. The data rows hold the entries, the capacity and the pills
 * expected, and the test compares them pill by pill. The expected numbers are written as sums
 * where a pill starts at the end of the one before it.
 */
#include <QTest>

#include "features/dashboard/utils/storage_bar/storage_bar_layout.h"

namespace {

// As a 64-bit constant it lets 10 * kGiB, 10737418240, be computed without overflowing a 32-bit
// int.
constexpr qint64 kGiB = 1024LL * 1024 * 1024;
const QColor kVideos = QColor::fromRgba(0xFF00AFEF);
const QColor kImages = QColor::fromRgba(0xFFEC268F);
const QColor kAudio = QColor::fromRgba(0xFFFFE800);

}  // namespace

// Qt accepts a QList of a declared type as a metatype, so the list columns need only the element
// types declared.
Q_DECLARE_METATYPE(StorageBarEntry)
Q_DECLARE_METATYPE(StorageBarPill)

// Byte counts into bar segments: the clamps, the rescale of an over-full bar and its exact end.
class TestStorageBarLayout : public QObject
{
    Q_OBJECT
private slots:
    void layout_data();
    void layout();
};

void TestStorageBarLayout::layout_data()
{
    QTest::addColumn<QList<StorageBarEntry>>("entries");
    QTest::addColumn<qint64>("capacity");
    QTest::addColumn<QList<StorageBarPill>>("pills");

    QTest::newRow("no entries") << QList<StorageBarEntry>{} << 10 * kGiB << QList<StorageBarPill>{};
    // Zero and negative counts give no pill at all, not one of the least width.
    QTest::newRow("only empty and negative")
        << QList<StorageBarEntry>{{kVideos, 0}, {kImages, -5}} << 10 * kGiB << QList<StorageBarPill>{};
    // The true share is about 1e-10 and is raised to 0.01.
    QTest::newRow("1 B of 10 GiB") << QList<StorageBarEntry>{{kVideos, 1}} << 10 * kGiB
                                   << QList<StorageBarPill>{{kVideos, 0, 0.01}};
    // The share of 2 is cut to 0.97, so a single entry does not fill the bar.
    QTest::newRow("twice the capacity") << QList<StorageBarEntry>{{kImages, 20 * kGiB}} << 10 * kGiB
                                        << QList<StorageBarPill>{{kImages, 0, 0.97}};
    // Integer division would give 0 here and the least fraction.
    QTest::newRow("half") << QList<StorageBarEntry>{{kAudio, 5 * kGiB}} << 10 * kGiB
                          << QList<StorageBarPill>{{kAudio, 0, 0.5}};
    QTest::newRow("empty kinds skipped in order")
        << QList<StorageBarEntry>{{kVideos, 0}, {kImages, 2 * kGiB}, {kAudio, 1 * kGiB}} << 10 * kGiB
        << QList<StorageBarPill>{{kImages, 0, 0.2}, {kAudio, 0.2, 0.2 + 0.1}};
    // Counts of 10 and 20 get equal halves. Two shares of 0.97 rescaled come to the same: 0.96 *
    // 0.98 / 1.92 + 0.01 = 0.5.
    QTest::newRow("capacity 0") << QList<StorageBarEntry>{{kVideos, 10}, {kImages, 20}} << qint64(0)
                                << QList<StorageBarPill>{{kVideos, 0, 0.5}, {kImages, 0.5, 1.0}};
    // 0.8, 0.3 and 0.01 sum to 1.11; what each has above 0.01 shrinks by 0.97 / 1.08.
    const double factor = 0.97 / 1.08;
    // About 0.7195, and images about 0.2705. Together they make 0.99, which leaves the audio pill
    // its 0.01.
    const double videos = factor * 0.79 + 0.01;
    const double images = factor * 0.29 + 0.01;
    QTest::newRow("over-full rescaled") << QList<StorageBarEntry>{{kVideos, 800}, {kImages, 300}, {kAudio, 1}} << qint64(1000)
                                        << QList<StorageBarPill>{{kVideos, 0, videos}, {kImages, videos, videos + images},
                                                                 {kAudio, videos + images, 1.0}};
}

void TestStorageBarLayout::layout()
{
    QFETCH(QList<StorageBarEntry>, entries);
    QFETCH(qint64, capacity);
    QFETCH(QList<StorageBarPill>, pills);
    const QList<StorageBarPill> laid = layoutStorageBar(entries, capacity);
    // A failed QCOMPARE returns from the test, so the loop can index pills by the size of laid.
    QCOMPARE(laid.size(), pills.size());
    for (qsizetype i = 0; i < laid.size(); ++i) {
        QCOMPARE(laid[i].colour, pills[i].colour);
        QCOMPARE(laid[i].start, pills[i].start);
        QCOMPARE(laid[i].end, pills[i].end);
    }
    // An over-full bar ends at exactly 1, not within QCOMPARE's fuzz of it: adding up the
    // rescaled fractions falls a rounding step short.
    if (!pills.isEmpty() && pills.last().end == 1.0)
        QVERIFY(laid.last().end == 1.0);
}

QTEST_GUILESS_MAIN(TestStorageBarLayout)
#include "tst_storage_bar_layout.moc"
