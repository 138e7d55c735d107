/*
 * Feeds the grid's plain functions with tables of inputs and expected results. A slot ending in
 * _data fills a table, and Qt Test runs the slot of the same name without the suffix once per row,
 * where QFETCH reads the values back by column name. The names and types of the columns must
 * therefore agree between the two. Several rows sit just on either side of a limit, so that a
 * shifted limit shows as a failed row with its own name. Rows share no state.
 */
#include <QTest>

#include "features/dashboard/widgets/server_content/media/utils/media_grid_layout.h"

using namespace std::chrono_literals;

using OptionalFit = std::optional<PictureFit>;
// Table columns are stored by meta type, so a type must be known to Qt's meta type system before
// addColumn and QFETCH can use it.
Q_DECLARE_METATYPE(PictureFit)
Q_DECLARE_METATYPE(OptionalFit)

// The grid's column and row arithmetic, the automatic picture fit and the card texts.
class TestMediaGridLayout : public QObject
{
    Q_OBJECT
private slots:
    void columns_data();
    void columns();
    void smartFit_data();
    void smartFit();
    void durationBadge_data();
    void durationBadge();
    void viewsFooter_data();
    void viewsFooter();
};

void TestMediaGridLayout::columns_data()
{
    QTest::addColumn<double>("width");
    QTest::addColumn<int>("columns");
    QTest::addColumn<double>("rowWidth");
    // The widths follow from cards of 357 with 10 between them: two cards take 2 * 357 + 10 = 724,
    // three take 1091 and four take 1458. A width of 720 is 4 short of two cards and gets one
    // column.
    QTest::newRow("720") << 720.0 << 1 << 357.0;
    QTest::newRow("724") << 724.0 << 2 << 724.0;
    QTest::newRow("1100") << 1100.0 << 3 << 1091.0;
    QTest::newRow("357") << 357.0 << 1 << 357.0;
    // The count does not fall below one, even for zero or a negative width, so the row can be
    // wider than the space it was given.
    QTest::newRow("below one card") << 120.0 << 1 << 357.0;
    QTest::newRow("zero") << 0.0 << 1 << 357.0;
    QTest::newRow("negative") << -50.0 << 1 << 357.0;
    QTest::newRow("1457, four cards need 1458") << 1457.0 << 3 << 1091.0;
    QTest::newRow("1458") << 1458.0 << 4 << 1458.0;
}

void TestMediaGridLayout::columns()
{
    QFETCH(double, width);
    QFETCH(int, columns);
    QFETCH(double, rowWidth);
    QCOMPARE(media_grid_layout::columnCount(width), columns);
    // Takes the expected count instead of the computed one, so the row width is checked on its
    // own.
    QCOMPARE(media_grid_layout::rowWidth(columns), rowWidth);
}

void TestMediaGridLayout::smartFit_data()
{
    // An invalid size stands for a picture whose size has not arrived.
    QTest::addColumn<OptionalFit>("explicitFit");
    QTest::addColumn<QSizeF>("size");
    QTest::addColumn<QSizeF>("box");
    QTest::addColumn<PictureFit>("fit");
    const QSizeF box(340, 184);
    const OptionalFit none;
    QTest::newRow("1920x1080 cover") << none << QSizeF(1920, 1080) << box << PictureFit::Cover;
    QTest::newRow("1080x1920 contain") << none << QSizeF(1080, 1920) << box << PictureFit::Contain;
    QTest::newRow("1600x1200 (4:3) contain") << none << QSizeF(1600, 1200) << box << PictureFit::Contain;
    QTest::newRow("2000x1000 (2:1) cover") << none << QSizeF(2000, 1000) << box << PictureFit::Cover;
    QTest::newRow("0x0 contain") << none << QSizeF(0, 0) << box << PictureFit::Contain;
    // The four band rows fit a tolerance of 20 % about 16:9, which runs from about 1.422 to 2.133.
    // The same tolerance about the box's own ratio, 340 / 184 or about 1.85, would leave 1.43
    // outside.
    QTest::newRow("1.43 inside the band") << none << QSizeF(143, 100) << box << PictureFit::Cover;
    QTest::newRow("1.42 outside the band") << none << QSizeF(142, 100) << box << PictureFit::Contain;
    QTest::newRow("2.13 inside the band") << none << QSizeF(213, 100) << box << PictureFit::Cover;
    QTest::newRow("2.14 outside the band") << none << QSizeF(214, 100) << box << PictureFit::Contain;
    QTest::newRow("size unknown contain") << none << QSizeF() << box << PictureFit::Contain;
    // The picture alone would cover; the box without a width has no ratio to compare it with.
    QTest::newRow("box without size contain") << none << QSizeF(1920, 1080) << QSizeF(0, 184) << PictureFit::Contain;
    QTest::newRow("explicit fill stays") << OptionalFit(PictureFit::Fill) << QSizeF(1920, 1080) << box << PictureFit::Fill;
    // At 1080x1920 the automatic choice is Contain, so this row shows that an explicit fit wins
    // over it.
    QTest::newRow("explicit cover stays") << OptionalFit(PictureFit::Cover) << QSizeF(1080, 1920) << box << PictureFit::Cover;
}

void TestMediaGridLayout::smartFit()
{
    QFETCH(OptionalFit, explicitFit);
    QFETCH(QSizeF, size);
    QFETCH(QSizeF, box);
    QFETCH(PictureFit, fit);
    // QSizeF() is -1 by -1 and invalid, so it becomes nullopt, while the 0x0 row is valid and
    // reaches the function as a real size.
    const std::optional<QSizeF> picture = size.isValid() ? std::optional<QSizeF>(size) : std::nullopt;
    QCOMPARE(chooseSmartFit(explicitFit, picture, box), fit);
}

void TestMediaGridLayout::durationBadge_data()
{
    QTest::addColumn<qint64>("milliseconds");
    QTest::addColumn<QString>("text");
    QTest::newRow("0 s") << qint64(0) << QStringLiteral("0:00");
    QTest::newRow("65 s") << qint64(65'000) << QStringLiteral("1:05");
    QTest::newRow("65.9 s truncates") << qint64(65'900) << QStringLiteral("1:05");
    QTest::newRow("3599 s") << qint64(3'599'000) << QStringLiteral("59:59");
    // The hour part appears from 3600 s on, and the minutes then get two digits: 43389 s is 12 h,
    // 3 min and 9 s, shown as 12:03:09.
    QTest::newRow("3600 s") << qint64(3'600'000) << QStringLiteral("1:00:00");
    QTest::newRow("43389 s") << qint64(43'389'000) << QStringLiteral("12:03:09");
}

void TestMediaGridLayout::durationBadge()
{
    QFETCH(qint64, milliseconds);
    QFETCH(QString, text);
    QCOMPARE(formatDurationBadge(std::chrono::milliseconds(milliseconds)), text);
}

void TestMediaGridLayout::viewsFooter_data()
{
    QTest::addColumn<qint64>("views");
    QTest::addColumn<qint64>("ageSeconds");
    QTest::addColumn<QString>("text");
    QTest::newRow("1 view") << qint64(1) << qint64(3 * 86400) << QStringLiteral("1 view • 3 days ago");
    QTest::newRow("0 views") << qint64(0) << qint64(3 * 86400) << QStringLiteral("0 views • 3 days ago");
    QTest::newRow("2 views") << qint64(2) << qint64(3600) << QStringLiteral("2 views • 1 hour ago");
    // The extra 100 seconds do not make a fourth day: ages are cut down to whole units.
    QTest::newRow("15k views") << qint64(15000) << qint64(3 * 86400 + 100) << QStringLiteral("15k views • 3 days ago");
}

void TestMediaGridLayout::viewsFooter()
{
    QFETCH(qint64, views);
    QFETCH(qint64, ageSeconds);
    QFETCH(QString, text);
    // Passing a fixed time as now makes the ages exact and independent of the day the test runs.
    const QDateTime now = QDateTime(QDate(2026, 3, 10), QTime(12, 0), Qt::UTC);
    QCOMPARE(formatViewsFooter(views, now.addSecs(-ageSeconds), now), text);
}

QTEST_GUILESS_MAIN(TestMediaGridLayout)
#include "tst_media_grid_layout.moc"
