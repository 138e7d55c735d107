/*
 * Checks the text, wording and colour that three free functions give for the new-media badges.
 * Each _data slot fills a table, and the slot of the same name runs once per row, fetching the
 * columns by name. Rows share no state, so their order does not matter.
 */
#include <QColor>
#include <QTest>

#include "features/dashboard/utils/dashboard_palette.h"
#include "features/dashboard/utils/new_media/new_media_labels.h"

// QTest keeps column values in QVariant, so the type must be known to the meta-type system before
// addColumn uses it.
Q_DECLARE_METATYPE(ServerMediaTab)

// The words, numbers and colours of the new-media badges.
class TestNewMediaLabels : public QObject
{
    Q_OBJECT
private slots:
    void countText_data();
    void countText();
    void label_data();
    void label();
    void colour_data();
    void colour();
};

void TestNewMediaLabels::countText_data()
{
    QTest::addColumn<qint64>("count");
    QTest::addColumn<QString>("text");
    // A streamed value must have the type its column was declared with, hence the qint64(...) here
    // and the ServerMediaTab(...) in the later tables.
    QTest::newRow("1") << qint64(1) << "1";
    QTest::newRow("99") << qint64(99) << "99";
    // 99 is the last count shown exactly; 100 is the first to be capped.
    QTest::newRow("100") << qint64(100) << "99+";
    QTest::newRow("120") << qint64(120) << "99+";
}

void TestNewMediaLabels::countText()
{
    QFETCH(qint64, count);
    QFETCH(QString, text);
    QCOMPARE(formatNewMediaCount(count), text);
}

void TestNewMediaLabels::label_data()
{
    QTest::addColumn<ServerMediaTab>("tab");
    QTest::addColumn<qint64>("count");
    QTest::addColumn<QString>("label");
    QTest::newRow("one video") << ServerMediaTab(ServerMediaTab::videos) << qint64(1) << "1 new video";
    QTest::newRow("three videos") << ServerMediaTab(ServerMediaTab::videos) << qint64(3) << "3 new videos";
    QTest::newRow("one image") << ServerMediaTab(ServerMediaTab::images) << qint64(1) << "1 new image";
    QTest::newRow("two images") << ServerMediaTab(ServerMediaTab::images) << qint64(2) << "2 new images";
    // Audio takes no plural s, so 1 and 250 share the same wording.
    QTest::newRow("one audio") << ServerMediaTab(ServerMediaTab::audio) << qint64(1) << "1 new audio";
    // Written in full where the pill reads "99+".
    QTest::newRow("250 audio") << ServerMediaTab(ServerMediaTab::audio) << qint64(250) << "250 new audio";
}

void TestNewMediaLabels::label()
{
    QFETCH(ServerMediaTab, tab);
    QFETCH(qint64, count);
    QFETCH(QString, label);
    QCOMPARE(newMediaLabel(tab, count), label);
}

void TestNewMediaLabels::colour_data()
{
    QTest::addColumn<ServerMediaTab>("tab");
    QTest::addColumn<QColor>("colour");
    // Cyan's red lands on 63.75 and rounds to 64; magenta's red on 240.75 (241), green on 92.25 (92).
    QTest::newRow("videos") << ServerMediaTab(ServerMediaTab::videos) << QColor::fromRgba(0xFF40C3F3);
    // Read as alpha, red, green, blue: F1 is 241 and 5C is 92, the rounded values above.
    QTest::newRow("images") << ServerMediaTab(ServerMediaTab::images) << QColor::fromRgba(0xFFF15CAB);
    QTest::newRow("audio") << ServerMediaTab(ServerMediaTab::audio) << QColor::fromRgba(0xFFFFEE40);
}

void TestNewMediaLabels::colour()
{
    QFETCH(ServerMediaTab, tab);
    QFETCH(QColor, colour);
    QCOMPARE(newMediaColour(tab), colour);
    QCOMPARE(newMediaColour(tab).alpha(), 255);
}

QTEST_GUILESS_MAIN(TestNewMediaLabels)
#include "tst_new_media_labels.moc"
