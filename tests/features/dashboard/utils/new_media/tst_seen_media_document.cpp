/*
 * Parses JSON texts into seen sets and default tabs, builds a document from both and parses that
 * once more. Each data row gives a text and the number of servers expected in each of the two
 * results, and the test function runs once per row. The counts check the first read, and the later
 * comparisons check the round trip.
 */
#include <QTest>

#include "features/dashboard/utils/new_media/seen_media_document.h"
#include "shared/services/json/json_value.h"

// The seen-media document read, written back and read again keeps what was read.
class TestSeenMediaDocument : public QObject
{
    Q_OBJECT
private slots:
    void writtenFormReadsBackTheSame_data();
    void writtenFormReadsBackTheSame();
};

void TestSeenMediaDocument::writtenFormReadsBackTheSame_data()
{
    QTest::addColumn<QByteArray>("document");
    QTest::addColumn<int>("seenServers");
    QTest::addColumn<int>("defaultTabs");
    QTest::newRow("seen sets and a default tab")
        << QByteArray(R"({"version":1,"servers":{"s1":{"server-video":["a","b"],"default_media_tab":"server-image"}}})") << 1 << 1;
    // A server without a seen set gets no entry among the seen servers, so s1 counts only for its
    // tab.
    QTest::newRow("a server with only its default tab")
        << QByteArray(R"({"version":1,"servers":{"s1":{"default_media_tab":"server-audio"}}})") << 0 << 1;
    // One unreadable seen set drops every seen set, while the default tabs stay.
    QTest::newRow("a seen set that is not a list")
        << QByteArray(R"({"version":1,"servers":{"s1":{"server-video":["a"],"server-image":"server-image"},)"
                      R"("s2":{"default_media_tab":"server-image"}}})")
        << 0 << 1;
    // The list is well formed, yet version 2 makes both parsers return nothing.
    QTest::newRow("another version") << QByteArray(R"({"version":2,"servers":{"s1":{"server-video":["a"]}}})") << 0 << 0;
}

void TestSeenMediaDocument::writtenFormReadsBackTheSame()
{
    QFETCH(QByteArray, document);
    QFETCH(int, seenServers);
    QFETCH(int, defaultTabs);
    const std::optional<JsonObject> read = JsonDocument::parse(document).toObject();
    const ServerMediaIds seen = SeenMediaDocument::parseSeen(read);
    const DefaultTabs tabs = SeenMediaDocument::parseDefaultTabs(read);
    QCOMPARE(seen.size(), seenServers);
    QCOMPARE(tabs.size(), defaultTabs);

    const std::string written = SeenMediaDocument::build(seen, tabs).dump();
    const std::optional<JsonObject> back = JsonDocument::parse(QByteArray::fromStdString(written)).toObject();
    QVERIFY(SeenMediaDocument::parseSeen(back) == seen);
    QCOMPARE(SeenMediaDocument::parseDefaultTabs(back).size(), defaultTabs);
    // The line above only counts the tabs. Comparing the dumped text also catches a tab whose
    // value changed between the two trips.
    QCOMPARE(SeenMediaDocument::build(SeenMediaDocument::parseSeen(back), SeenMediaDocument::parseDefaultTabs(back)).dump(), written);
}

QTEST_APPLESS_MAIN(TestSeenMediaDocument)
#include "tst_seen_media_document.moc"
