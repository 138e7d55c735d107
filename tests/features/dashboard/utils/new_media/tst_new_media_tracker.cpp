/*
 * Drives NewMediaTracker through its public calls against a file store in a temporary directory,
 * then compares its answers and the bytes it saved. Server listings enter through
 * updateServerMediaIds and opened tabs through markTabLoaded; newCounts, newOnLoad and defaultTab
 * report the outcome. Saving is delayed, so a test that reads the file back first awaits flush or
 * advances the clock. The slots share one directory and one store pointer, which init resets
 * before each run.
 */
#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QCoroTask>

#include "features/dashboard/utils/new_media/new_media_tracker.h"
#include "support/test_clock.h"

using namespace std::chrono_literals;

namespace {

// The file store, counting the writes that reach it.
class CountingStore : public FileSeenMediaStorage
{
public:
    // Not a coroutine itself: the count rises at the call, and the base class task is handed back
    // for the caller to await.
    QCoro::Task<void> write(QString key, nlohmann::ordered_json document) const override
    {
        ++writes;
        return FileSeenMediaStorage::write(std::move(key), std::move(document));
    }
    // Mutable because write is const.
    mutable int writes = 0;
};

const ServerMediaTab videos = ServerMediaTab::videos;
const ServerMediaTab images = ServerMediaTab::images;
const ServerMediaTab audio = ServerMediaTab::audio;

// Builds a listing from nested braces: server, then tab, then ids. A tab that is not named is left
// out of the entry.
ServerMediaIds listed(std::initializer_list<std::pair<QString, std::initializer_list<std::pair<ServerMediaTab, QStringList>>>> servers)
{
    ServerMediaIds ids;
    for (const auto &[server, tabs] : servers) {
        // Fetched before the tabs are walked, so a server given as {"s2", {}} is still listed,
        // just without tabs.
        TabMediaIds &entry = ids.entry(server);
        for (const auto &[tab, list] : tabs)
            entry.insert(tab, MediaIdSet::fromRange(list));
    }
    return ids;
}

QStringList items(const MediaIdSet &set) { return set.items(); }

// A file that cannot be opened reads as empty, so a comparison with expected text fails normally.
QByteArray stored(const QString &key)
{
    QFile file(FileSeenMediaStorage::filePath(key));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void store(const QString &key, const QByteArray &bytes)
{
    const QString path = FileSeenMediaStorage::filePath(key);
    // QFile does not create parent directories, and init has just removed this one.
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

} // namespace

class TestNewMediaTracker : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void newItemsAfterLoad();
    void ownItemsNeverNew();
    void tabsLoadedBeforeDocumentCountAsSeen();
    void firstSeenServerShowsNoBadges();
    void vanishedServersAreDropped();
    void documentRoundTripAndOrder();
    void malformedDocuments_data();
    void malformedDocuments();
    void defaultTabChanges();
    void quickChangesGiveOneWriteLater();
    void flushWritesAtOnce();

private:
    std::unique_ptr<NewMediaTracker> loadedTracker(const QString &user = "u1");
    // One directory for the whole run, deleted together with the test object.
    QTemporaryDir m_home;
    // Shared with the trackers, so a test can read the write count while a tracker is using the
    // store.
    std::shared_ptr<CountingStore> m_store;
};

void TestNewMediaTracker::initTestCase()
{
    QVERIFY(m_home.isValid());
    // On Linux QStandardPaths takes its data location from this variable. It must be set before
    // init first runs, because init deletes that location recursively and would otherwise hit the
    // user's real data.
    qputenv("XDG_DATA_HOME", m_home.path().toUtf8());
}

// Runs before each test function and each data row, so no document is left over and the write
// count starts at zero.
void TestNewMediaTracker::init()
{
    QDir(QStandardPaths::writableLocation(QStandardPaths::AppDataLocation)).removeRecursively();
    m_store = std::make_shared<CountingStore>();
}

// Returns only once loading has finished. A second tracker made in the same test therefore starts
// from whatever the first one flushed.
std::unique_ptr<NewMediaTracker> TestNewMediaTracker::loadedTracker(const QString &user)
{
    auto tracker = std::make_unique<NewMediaTracker>(m_store);
    QCoro::waitFor(tracker->load(user));
    return tracker;
}

void TestNewMediaTracker::newItemsAfterLoad()
{
    auto tracker = loadedTracker();
    tracker->updateServerMediaIds(listed({{"s1", {{videos, {"a", "b"}}}}}));
    QVERIFY(tracker->newCounts("s1").isEmpty()); // first sight: all seen

    // Against the seen set a, b the video tab gains c and d, giving 2; the image tab gains i,
    // giving 1.
    tracker->updateServerMediaIds(listed({{"s1", {{videos, {"a", "b", "c", "d"}}, {images, {"i"}}}}}));
    const TabCounts counts = tracker->newCounts("s1");
    // The image tab was recorded empty at first sight, so its item counts as new.
    QCOMPARE(counts.keys(), QList<ServerMediaTab>({videos, images}));
    QCOMPARE(*counts.find(videos), 2);
    QCOMPARE(*counts.find(images), 1);

    tracker->markTabLoaded("s1", videos, {"d", "c", "b", "a"}, {});
    // The new ids keep the order of the loaded list, d before c. Loading also marks the tab as
    // seen, so only the image badge is left below.
    QCOMPARE(items(tracker->newOnLoad("s1", videos)), QStringList({"d", "c"}));
    QCOMPARE(tracker->newCounts("s1").keys(), QList<ServerMediaTab>({images}));

    // Still listed: still new; gone from the list: no longer new.
    tracker->markTabLoaded("s1", videos, {"e", "c", "b", "a"}, {});
    // From d, c the id d drops out, as it is no longer listed. The unseen e joins after the
    // surviving c, although the list has it first.
    QCOMPARE(items(tracker->newOnLoad("s1", videos)), QStringList({"c", "e"}));
    tracker->dismissNew("s1", videos, "c");
    QCOMPARE(items(tracker->newOnLoad("s1", videos)), QStringList({"e"}));
    tracker->clearNew();
    QVERIFY(tracker->newOnLoad("s1", videos).isEmpty());
    QVERIFY(tracker->newCounts("unknown").isEmpty());
}

void TestNewMediaTracker::ownItemsNeverNew()
{
    auto tracker = loadedTracker();
    tracker->updateServerMediaIds(listed({{"s1", {{audio, {"a"}}}}}));
    tracker->updateServerMediaIds(listed({{"s1", {{audio, {"a", "mine", "theirs"}}}}}));
    QCOMPARE(*tracker->newCounts("s1").find(audio), 2); // the list counts every uploader
    // The last argument names the user's own ids. Of the two unseen items "mine" is left out, so
    // only "theirs" is new.
    tracker->markTabLoaded("s1", audio, {"mine", "theirs", "a"}, {"mine"});
    QCOMPARE(items(tracker->newOnLoad("s1", audio)), QStringList({"theirs"}));
    QVERIFY(tracker->newCounts("s1").isEmpty());
}

void TestNewMediaTracker::tabsLoadedBeforeDocumentCountAsSeen()
{
    store("u1", R"({"version":1,"servers":{"s1":{"server-video":["old"],"server-image":["i"]}}})");
    NewMediaTracker tracker(m_store);
    tracker.updateServerMediaIds(listed({{"s1", {{videos, {"x", "y"}}, {images, {"i", "j"}}}}}));
    // The tab is opened before the stored document is known, so its ids have to be remembered
    // until load can merge them.
    tracker.markTabLoaded("s1", videos, {"x", "y"}, {});
    QVERIFY(tracker.newCounts("s1").isEmpty()); // not loaded yet
    tracker.setDefaultTab("s1", images);        // lost: not loaded yet
    QCoro::waitFor(tracker.load("u1"));
    QVERIFY(tracker.newOnLoad("s1", videos).isEmpty());
    QVERIFY(!tracker.defaultTab("s1"));
    // Videos were opened already and count as seen. For images the document holds only i, so j is
    // the one new item.
    const TabCounts counts = tracker.newCounts("s1");
    QCOMPARE(counts.keys(), QList<ServerMediaTab>({images}));
    QCOMPARE(*counts.find(images), 1);
    QCoro::waitFor(tracker.flush());
    // The loaded x, y replace the stored "old". j stays out of the image list because a badge
    // count alone does not mark an item as seen, and the audio tab is written as an empty list.
    QCOMPARE(stored("u1"), QByteArray(R"({"version":1,"servers":{"s1":{"server-video":["x","y"],"server-image":["i"],"server-audio":[]}}})"));
}

void TestNewMediaTracker::firstSeenServerShowsNoBadges()
{
    auto tracker = loadedTracker();
    tracker->updateServerMediaIds(listed({{"s1", {{videos, {"a"}}}}}));
    // s1 is known by now, so first sight is judged per server and not only for the very first
    // listing.
    tracker->updateServerMediaIds(listed({{"s1", {{videos, {"a"}}}}, {"joined", {{videos, {"v"}}, {audio, {"x"}}}}}));
    QVERIFY(tracker->newCounts("joined").isEmpty());
}

void TestNewMediaTracker::vanishedServersAreDropped()
{
    auto tracker = loadedTracker();
    tracker->updateServerMediaIds(listed({{"s1", {{videos, {"a"}}}}, {"s2", {{videos, {"b"}}}}}));
    tracker->setDefaultTab("s2", audio);
    tracker->markTabLoaded("s2", videos, {"b", "new"}, {});
    QCOMPARE(tracker->newOnLoad("s2", videos).size(), 1);

    // Leaving s2 out of the listing drops its default tab, its new items and, after the flush, its
    // saved entry.
    tracker->updateServerMediaIds(listed({{"s1", {{videos, {"a"}}}}}));
    QVERIFY(!tracker->defaultTab("s2"));
    QVERIFY(tracker->newOnLoad("s2", videos).isEmpty());
    QCoro::waitFor(tracker->flush());
    QVERIFY(!stored("u1").contains("s2"));

    // An empty listing removes the last server too; the document is still written, with an empty
    // servers object.
    tracker->updateServerMediaIds(ServerMediaIds());
    QCoro::waitFor(tracker->flush());
    QCOMPARE(stored("u1"), QByteArray(R"({"version":1,"servers":{}})"));
}

void TestNewMediaTracker::documentRoundTripAndOrder()
{
    {
        auto tracker = loadedTracker();
        // s2 is recorded with empty tabs, which the load below then fills for audio.
        tracker->updateServerMediaIds(listed({{"s1", {{images, {"i"}}}}, {"s2", {}}}));
        tracker->markTabLoaded("s2", audio, {"z", "y"}, {});
        tracker->setDefaultTab("s2", audio);
        QCoro::waitFor(tracker->flush());
    }
    // Tabs are written as video, image, audio whichever was touched first, with default_media_tab
    // last and only where one was set. Ids keep their loaded order, z before y.
    QCOMPARE(stored("u1"),
             QByteArray(R"({"version":1,"servers":{"s1":{"server-video":[],"server-image":["i"],"server-audio":[]},)"
                        R"("s2":{"server-video":[],"server-image":[],"server-audio":["z","y"],"default_media_tab":"server-audio"}}})"));
    auto reloaded = loadedTracker();
    QCOMPARE(reloaded->defaultTab("s2"), std::optional<ServerMediaTab>(audio));
    // The servers come from the file, so this is not first sight: k and w are measured against the
    // saved ids and each counts as new.
    reloaded->updateServerMediaIds(listed({{"s1", {{images, {"i", "k"}}}}, {"s2", {{audio, {"z", "y", "w"}}}}}));
    QCOMPARE(*reloaded->newCounts("s1").find(images), 1);
    QCOMPARE(*reloaded->newCounts("s2").find(audio), 1);
}

// The rows show how far damage spreads: to one field, or to the whole document.
void TestNewMediaTracker::malformedDocuments_data()
{
    QTest::addColumn<QByteArray>("document");
    QTest::addColumn<bool>("seenKept");
    QTest::addColumn<bool>("defaultKept");
    const QByteArray good = R"({"server-video":["a"],"default_media_tab":"server-image"})";
    QTest::newRow("valid") << QByteArray(R"({"version":1,"servers":{"s1":)" + good + "}}") << true << true;
    // The version is compared as a number, so 1.0 is accepted like 1.
    QTest::newRow("version 1.0") << QByteArray(R"({"version":1.0,"servers":{"s1":)" + good + "}}") << true << true;
    QTest::newRow("version 2") << QByteArray(R"({"version":2,"servers":{"s1":)" + good + "}}") << false << false;
    // One bad id discards the whole list, even the valid "a", but the default tab beside it
    // survives.
    QTest::newRow("tab list holds a number")
        << QByteArray(R"({"version":1,"servers":{"s1":{"server-video":["a",1],"default_media_tab":"server-image"}}})") << false << true;
    QTest::newRow("tab list null")
        << QByteArray(R"({"version":1,"servers":{"s1":{"server-video":null,"default_media_tab":"server-image"}}})") << false << true;
    // A single malformed server rejects the document, so the valid s1 is lost as well.
    QTest::newRow("server not an object")
        << QByteArray(R"({"version":1,"servers":{"s1":)" + good + R"(,"s2":[]}})") << false << false;
    // Tab names match by exact case; a failed match costs only the default tab.
    QTest::newRow("unknown default tab")
        << QByteArray(R"({"version":1,"servers":{"s1":{"server-video":["a"],"default_media_tab":"Server-Image"}}})") << true << false;
}

void TestNewMediaTracker::malformedDocuments()
{
    QFETCH(QByteArray, document);
    QFETCH(bool, seenKept);
    QFETCH(bool, defaultKept);
    store("u1", document);
    auto tracker = loadedTracker();
    tracker->updateServerMediaIds(listed({{"s1", {{videos, {"a", "b"}}}}}));
    // With the seen set kept only "b" is new; without it the tab starts fully seen.
    QCOMPARE(tracker->newCounts("s1").isEmpty(), !seenKept);
    QCOMPARE(tracker->defaultTab("s1").has_value(), defaultKept);
}

void TestNewMediaTracker::defaultTabChanges()
{
    auto tracker = loadedTracker();
    tracker->updateServerMediaIds(listed({{"s1", {}}}));
    // Saves the first listing, so the count taken next is a clean baseline for the default tab
    // alone.
    QCoro::waitFor(tracker->flush());
    const int writes = m_store->writes;
    tracker->setDefaultTab("s1", images);
    QCoro::waitFor(tracker->flush());
    QCOMPARE(m_store->writes, writes + 1);
    // Setting the same tab again is not a change, so the flush finds nothing to save.
    tracker->setDefaultTab("s1", images);
    QCoro::waitFor(tracker->flush());
    QCOMPARE(m_store->writes, writes + 1);
}

void TestNewMediaTracker::quickChangesGiveOneWriteLater()
{
    TestClock clock;
    auto tracker = loadedTracker();
    tracker->updateServerMediaIds(listed({{"s1", {{videos, {"a"}}}}}));
    tracker->markTabLoaded("s1", videos, {"a", "b"}, {});
    // Two changes are pending. At 499 ms nothing is written; 1 ms more completes the 500 ms delay
    // and saves both in one write.
    clock.advance(499ms);
    QCOMPARE(m_store->writes, 0);
    clock.advance(1ms);
    QCOMPARE(m_store->writes, 1);
    QVERIFY(stored("u1").contains(R"("server-video":["a","b"])"));
    // With nothing changed since, no further write follows however long the clock runs.
    clock.advance(5s);
    QCOMPARE(m_store->writes, 1);
}

void TestNewMediaTracker::flushWritesAtOnce()
{
    auto tracker = loadedTracker();
    tracker->updateServerMediaIds(listed({{"s1", {{videos, {"a"}}}}}));
    // The change is only pending here; flush saves it without waiting for the delay.
    QCOMPARE(m_store->writes, 0);
    QCoro::waitFor(tracker->flush());
    QCOMPARE(m_store->writes, 1);
    QVERIFY(stored("u1").contains("s1"));
    QCoro::waitFor(tracker->flush()); // nothing unsaved: no write
    QCOMPARE(m_store->writes, 1);
}

QTEST_GUILESS_MAIN(TestNewMediaTracker)
#include "tst_new_media_tracker.moc"
