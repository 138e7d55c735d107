/*
 * Checks the static text functions of ServerStorageTabState against tables of expected strings,
 * and its pill geometry by adding up positions and widths. Qt Test pairs each slot with the slot
 * of the same name ending in _data, which fills the rows first; the test slot then runs once per
 * row. The pill test has no table and works through one bar of 200 px.
 */
#include <QTest>

#include "features/dashboard/widgets/server_content/right_sidebar/server_storage_tab_state.h"

// Qt's meta-type system stores the table columns by type, so the optional is declared to it here.
// The macro specialises a Qt template and therefore has to stand at global scope.
Q_DECLARE_METATYPE(std::optional<GetServerStorageData>)

namespace {

// All four parameters share one type, so swapped arguments still compile. The per-kind counts and
// bytes keep their defaults, which the expected rows rely on being zero.
GetServerStorageData storage(qint64 capacity, qint64 occupied, qint64 reserved, qint64 reservedCount)
{
    GetServerStorageData data;
    data.capacityBytes = capacity;
    data.occupiedBytes = occupied;
    data.reservedBytes = reserved;
    data.reservedCount = reservedCount;
    return data;
}

} // namespace

// The storage footer's texts and bar: the byte text's own rounding and units, the figure with
// and without data, the breakdown's rows and the pills' 1 px gaps.
class TestServerStorageTab : public QObject
{
    Q_OBJECT
private slots:
    void formatBytes_data();
    void formatBytes();
    void figureAndBreakdown_data();
    void figureAndBreakdown();
    void pillsLeaveOnePixelBetweenNeighbours();
};

void TestServerStorageTab::formatBytes_data()
{
    QTest::addColumn<qint64>("bytes");
    QTest::addColumn<QString>("text");
    QTest::newRow("nothing") << qint64(0) << QStringLiteral("0 B");
    QTest::newRow("below a KiB") << qint64(1023) << QStringLiteral("1023 B");
    QTest::newRow("a KiB") << qint64(1024) << QStringLiteral("1.0 KB");
    // 1280 / 1024 is exactly 1.25, so rounding half to even would give 1.2 here.
    QTest::newRow("tie goes up") << qint64(1280) << QStringLiteral("1.3 KB");
    QTest::newRow("a KiB and a half") << qint64(1536) << QStringLiteral("1.5 KB");
    // The unit is chosen from the raw bytes before rounding: 1048575 is still below a MiB, so it
    // stays in KB although it rounds to 1024.0.
    QTest::newRow("a byte below a MiB") << qint64(1048575) << QStringLiteral("1024.0 KB");
    QTest::newRow("a MiB") << qint64(1048576) << QStringLiteral("1.0 MB");
    QTest::newRow("a byte below a GiB") << qint64(1073741823) << QStringLiteral("1024.0 MB");
    QTest::newRow("a GiB") << qint64(1073741824) << QStringLiteral("1.00 GB");
    // 1207959552 / 1073741824 is exactly 1.125, and the row after it is one byte less, so the pair
    // pins the rounding boundary at two decimals.
    QTest::newRow("GiB tie goes up") << qint64(1207959552LL) << QStringLiteral("1.13 GB");
    QTest::newRow("a byte below a GiB tie") << qint64(1207959551LL) << QStringLiteral("1.12 GB");
    QTest::newRow("ten GiB") << qint64(10737418240LL) << QStringLiteral("10.00 GB");
    // 2^53 + 1, the first positive whole number a double can't hold exactly.
    QTest::newRow("far beyond a double's whole bytes") << qint64(9007199254740993LL) << QStringLiteral("8388608.00 GB");
    QTest::newRow("negative") << qint64(-5) << QStringLiteral("-5 B");
}

void TestServerStorageTab::formatBytes()
{
    // QFETCH finds a column by its name and type, so both must match the addColumn calls.
    QFETCH(qint64, bytes);
    QFETCH(QString, text);
    QCOMPARE(ServerStorageTabState::formatBytes(bytes), text);
}

void TestServerStorageTab::figureAndBreakdown_data()
{
    QTest::addColumn<std::optional<GetServerStorageData>>("data");
    QTest::addColumn<QString>("figure");
    QTest::addColumn<QStringList>("rows");
    // The figure adds reserved to occupied bytes: 1048576 + 524288 = 1572864, or 1.5 MB. The
    // Uploading row depends on the count instead, so it is absent here.
    GetServerStorageData used = storage(10737418240LL, 1048576, 524288, 0);
    used.videosCount = 3;
    used.videosBytes = 2500000;
    QTest::newRow("reserved bytes without a count") << std::optional(used) << QStringLiteral("1.5 MB / 10.00 GB")
                                                    << QStringList{QStringLiteral("3 Videos - 2.4 MB"), QStringLiteral("0 Images - 0 B"),
                                                                   QStringLiteral("0 Audio - 0 B")};
    // The reverse case: a count of 1 brings the Uploading row even with zero bytes.
    QTest::newRow("an upload of nothing yet") << std::optional(storage(1024, 0, 0, 1)) << QStringLiteral("0 B / 1.0 KB")
                                              << QStringList{QStringLiteral("0 Videos - 0 B"), QStringLiteral("0 Images - 0 B"),
                                                             QStringLiteral("0 Audio - 0 B"), QStringLiteral("1 Uploading - 0 B")};
    // Occupied stays 0 while the images hold 1000 bytes, which shows that the figure doesn't sum
    // the kinds.
    GetServerStorageData one = storage(1073741824, 0, 0, 0);
    one.imagesCount = 1;
    one.imagesBytes = 1000;
    QTest::newRow("the label keeps its plural") << std::optional(one) << QStringLiteral("0 B / 1.00 GB")
                                                << QStringList{QStringLiteral("0 Videos - 0 B"), QStringLiteral("1 Images - 1000 B"),
                                                               QStringLiteral("0 Audio - 0 B")};
    // Without data the capacity reads as a dash, while the three kinds still get their zero rows.
    QTest::newRow("no data") << std::optional<GetServerStorageData>() << QStringLiteral("0 B / -")
                             << QStringList{QStringLiteral("0 Videos - 0 B"), QStringLiteral("0 Images - 0 B"),
                                            QStringLiteral("0 Audio - 0 B")};
}

void TestServerStorageTab::figureAndBreakdown()
{
    QFETCH(std::optional<GetServerStorageData>, data);
    QFETCH(QString, figure);
    QFETCH(QStringList, rows);
    QCOMPARE(ServerStorageTabState::figureTextFor(data), figure);
    QCOMPARE(ServerStorageTabState::breakdownFor(data), rows);
}

void TestServerStorageTab::pillsLeaveOnePixelBetweenNeighbours()
{
    // Occupied is 0 on purpose: the pills come from the kinds and the reserved bytes, 100 + 200 +
    // 300 + 100 = 700 of 1000.
    GetServerStorageData data = storage(1000, 0, 100, 1);
    data.videosBytes = 100;
    data.imagesBytes = 200;
    data.audioBytes = 300;
    const QList<StorageBarPill> pills = ServerStorageTabState::pillsFor(data);
    QCOMPARE(pills.size(), 4);
    ServerStorageTabState state;
    double drawn = 0;
    for (int i = 0; i < pills.size(); ++i) {
        // The position depends on the index and the pill count as well as the start, since each
        // earlier pill adds a gap.
        const double x = state.pillX(pills[i].start, i, int(pills.size()), 200);
        if (i > 0) {
            const double previousEnd = state.pillX(pills[i - 1].start, i - 1, int(pills.size()), 200)
                                     + state.pillWidth(pills[i - 1].start, pills[i - 1].end, int(pills.size()), 200);
            QCOMPARE(x - previousEnd, 1.0);
        }
        drawn += state.pillWidth(pills[i].start, pills[i].end, int(pills.size()), 200);
    }
    // The bar is 70 % used: 0.7 of the 197 px the gaps leave.
    QCOMPARE(drawn, 0.7 * 197);
    // A pill needs bytes: an upload counted with none reserved gets a breakdown row but no pill.
    QCOMPARE(ServerStorageTabState::pillsFor(storage(1000, 0, 0, 1)).size(), 0);
}

// The moc output included below defines members of the Q_OBJECT class, so it must follow the class
// definition.
QTEST_MAIN(TestServerStorageTab)
#include "tst_server_storage_tab.moc"
