/*
 * Tests MaximizedMetadataViewState without a real save dialog: tables feed its static helpers, and
 * the export runs through to files in temporary folders. answerDialog puts a handler in the
 * dialog's place that records the request in m_asked and returns a prepared path, so it has to be
 * called before exportMetadata. A message handler diverts the page's own log category into
 * g_logged, where a failed write can be checked. init() empties both records between tests, while
 * the dialog handler stays until it is replaced or removed at the end.
 */
#include <QAbstractItemModelTester>
#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include "features/dashboard/widgets/server_content/media/maximized/metadata/maximized_metadata_view_state.h"
#include "shared/widgets/save_dialog/save_dialog.h"
#include "support/await_task.h"

using Tab = ServerMediaTab::Value;
using State = MaximizedMetadataViewState;

namespace {

// Global because a Qt message handler is a plain function pointer and cannot carry an object.
QStringList g_logged;
QtMessageHandler g_previous = nullptr;

// Keeps only the messages of the metadata category and passes the rest to the handler that was
// there before, so other output still appears. The category pointer may be null and is tested
// before it is compared.
void collect(QtMsgType type, const QMessageLogContext &context, const QString &text)
{
    if (context.category && QByteArrayView(context.category) == "corvalen.media.metadata")
        g_logged.append(text);
    else if (g_previous)
        g_previous(type, context, text);
}

// With no metadata given, metadataJson is left untouched instead of being set to empty bytes. The
// fixed title "Holiday" is what the export's proposed name is built from.
ServerMediaItem itemWith(const QString &contentType, const QString &filename, const QByteArray &metadata = {})
{
    ServerMediaItem item;
    item.title = QStringLiteral("Holiday");
    item.contentType = contentType;
    item.originalFilename = filename;
    item.s3Key = QStringLiteral("media/x");
    if (!metadata.isEmpty())
        item.metadataJson = metadata;
    return item;
}

// The marker text makes a file that cannot be opened differ from an empty one, so a missing export
// cannot pass as a written one.
QByteArray read(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

} // namespace

// The metadata page's state: the file kind's icon, badge and pill, the export's proposed name
// and written path, and the export through the save-dialog seam: what the dialog is asked,
// what is written where, and what a cancel or a failed write leaves.
class TestMaximizedMetadataViewState : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanupTestCase();

    void fileKind_data();
    void fileKind();
    void suggestedName_data();
    void suggestedName();
    void jsonSuffix_data();
    void jsonSuffix();
    void exportAsksTheDialogAndWritesOnlyTheJsonFile();
    void cancelWritesNothing();
    void failedWriteKeepsTheOldFileAndShowsNothing();
    void copyTakesTheTextOfWhenTheMenuOpened();

private:
    // Answers the next dialog with `path` (none: cancel) and keeps what it was asked.
    void answerDialog(std::optional<QString> path);

    QTemporaryDir m_dir;
    // Empty means that the dialog was not asked since init().
    std::optional<SaveDialogRequest> m_asked;
};

void TestMaximizedMetadataViewState::initTestCase()
{
    // Qt's test mode keeps configuration and data locations apart from the user's own.
    QStandardPaths::setTestModeEnabled(true);
    g_previous = qInstallMessageHandler(collect);
}

void TestMaximizedMetadataViewState::init()
{
    g_logged.clear();
    m_asked.reset();
}

void TestMaximizedMetadataViewState::cleanupTestCase()
{
    // The handler captures this object but is stored outside it, so it has to be removed before
    // the object goes.
    SaveDialog::setHandler({});
}

void TestMaximizedMetadataViewState::answerDialog(std::optional<QString> path)
{
    // The path is captured by value, since the handler runs long after answerDialog has returned.
    // The request is taken by value too, so the coroutine owns its copy.
    SaveDialog::setHandler([this, path](SaveDialogRequest request) -> QCoro::Task<std::optional<QString>> {
        m_asked = request;
        co_return path;
    });
}

// The badge is the part of the content type after the slash in upper case, then the file
// extension, then a fixed text for the tab. The icon does not follow the badge: it depends on the
// type and the tab together.
void TestMaximizedMetadataViewState::fileKind_data()
{
    QTest::addColumn<int>("tab");
    QTest::addColumn<QString>("contentType");
    QTest::addColumn<QString>("filename");
    QTest::addColumn<QString>("icon");
    QTest::addColumn<QString>("badge");
    QTest::addColumn<QColor>("pill");

    const QColor cyan(0x00, 0xAF, 0xEF), magenta(0xEC, 0x26, 0x8F), yellow(0xFF, 0xE8, 0x00);
    const QString video = QStringLiteral("assets/icons/video.svg");
    const QString image = QStringLiteral("assets/icons/image.svg");
    const QString audio = QStringLiteral("assets/icons/audio.svg");
    QTest::newRow("mp4") << int(Tab::videos) << "video/mp4" << "a.mp4" << video << "MP4" << cyan;
    QTest::newRow("jpeg is JPG") << int(Tab::images) << "image/jpeg" << "a.jpeg" << image << "JPG" << magenta;
    // The type wins over the name, so the badge is QUICKTIME and not MOV.
    QTest::newRow("quicktime") << int(Tab::videos) << "video/quicktime" << "a.mov" << video << "QUICKTIME" << cyan;
    QTest::newRow("mpeg audio") << int(Tab::audio) << "audio/mpeg" << "a.mp3" << audio << "MPEG" << yellow;
    QTest::newRow("no type, flac name") << int(Tab::audio) << "" << "song.flac" << audio << "FLAC" << yellow;
    // "mpeg4x" is too long to be taken as an extension, so the badge falls back to the videos
    // tab's MP4.
    QTest::newRow("six-letter extension") << int(Tab::videos) << "" << "clip.mpeg4x" << video << "MP4" << cyan;
    QTest::newRow("no type, audio tab") << int(Tab::audio) << "" << "song" << audio << "AUDIO" << yellow;
    QTest::newRow("no type, images tab") << int(Tab::images) << "" << "pic" << image << "IMG" << magenta;
    // Here the tab makes it a video although the type says image; in the next row the type makes
    // it a video although the tab says images.
    QTest::newRow("png under videos") << int(Tab::videos) << "image/png" << "a.png" << video << "PNG" << cyan;
    QTest::newRow("video under images") << int(Tab::images) << "video/webm" << "a.webm" << video << "WEBM" << cyan;
    // Nothing follows the slash, so the type gives no badge and the extension is used.
    QTest::newRow("type ending in slash") << int(Tab::images) << "image/" << "a.gif" << image << "GIF" << magenta;
}

void TestMaximizedMetadataViewState::fileKind()
{
    QFETCH(int, tab);
    QFETCH(QString, contentType);
    QFETCH(QString, filename);
    const ServerMediaItem item = itemWith(contentType, filename);
    const ServerMediaTab mediaTab = ServerMediaTab::fromIndex(tab)->value();
    const QString icon = State::getFileTypeIcon(item, mediaTab);
    QTEST(icon, "icon");
    QTEST(State::getFileTypeBadge(item, mediaTab), "badge");
    // The pill colour is looked up from the icon path, not from the item, so a changed icon path
    // must be changed there as well.
    QTEST(State::getFileTypePillStyle(icon), "pill");
}

// The title is trimmed, one ".json" is cut in any case, and each run of forbidden or control
// characters becomes one underscore. "_metadata" is added unless the name already ends in it. So "
// Holiday.JSON  " becomes "Holiday" and then "Holiday_metadata.json".
void TestMaximizedMetadataViewState::suggestedName_data()
{
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("name");

    QTest::newRow("json ending cut") << "  Holiday.JSON  " << "Holiday_metadata.json";
    // The colon at the end leaves no underscore of its own, or the name would read
    // "a_b__metadata.json".
    QTest::newRow("inner and trailing forbidden") << "a/b:" << "a_b_metadata.json";
    QTest::newRow("ends in metadata") << "x_METADATA" << "x_METADATA.json";
    QTest::newRow("a run is one underscore") << "a??b" << "a_b_metadata.json";
    QTest::newRow("already complete") << "foo_metadata.json" << "foo_metadata.json";
    QTest::newRow("one ending cut") << "a.json.json" << "a.json_metadata.json";
    // Nothing usable is left of this title, so "media" takes its place, as it does for an empty
    // one.
    QTest::newRow("only forbidden") << "<>|" << "media_metadata.json";
    QTest::newRow("empty") << "" << "media_metadata.json";
    QTest::newRow("control characters") << "a\tb\x7f" << "a_b_metadata.json";
}

void TestMaximizedMetadataViewState::suggestedName()
{
    QFETCH(QString, title);
    QTEST(State::suggestedFileName(title), "name");
}

void TestMaximizedMetadataViewState::jsonSuffix_data()
{
    QTest::addColumn<QString>("chosen");
    QTest::addColumn<QString>("written");
    QTest::newRow("typed without") << "/d/meta" << "/d/meta.json";
    QTest::newRow("upper case kept") << "/d/meta.JSON" << "/d/meta.JSON";
    // A foreign suffix is kept and ".json" added after it, so the export never writes to a name
    // that ends in something else.
    QTest::newRow("other suffix") << "/d/meta.txt" << "/d/meta.txt.json";
}

void TestMaximizedMetadataViewState::jsonSuffix()
{
    QFETCH(QString, chosen);
    QTEST(State::withJsonSuffix(chosen), "written");
}

void TestMaximizedMetadataViewState::exportAsksTheDialogAndWritesOnlyTheJsonFile()
{
    QTemporaryDir dir;
    const QString folder = dir.path();
    // The small number and the angle brackets show that the file gets the page's number form and
    // no HTML escaping.
    State state(itemWith("video/mp4", "a.mp4", R"({"n":1e-7,"s":"<b>"})"), ServerMediaTab::videos, {});
    QSignalSpy notices(&state, &State::successNotice);
    // Chosen without a suffix; the file checked below is "meta.json".
    answerDialog(folder + QStringLiteral("/meta"));
    awaitTask(state.exportMetadata(nullptr));
    QVERIFY(m_asked);
    QCOMPARE(m_asked->title, QStringLiteral("Download Metadata"));
    QCOMPARE(m_asked->suggestedName, QStringLiteral("Holiday_metadata.json"));
    QCOMPARE(m_asked->folder, QStandardPaths::writableLocation(QStandardPaths::DownloadLocation));
    QCOMPARE(m_asked->nameFilters, QStringList{QStringLiteral("JSON (*.json)")});
    // The suffix lets the dialog itself ask before a typed name replaces the ".json" file.
    QCOMPARE(m_asked->defaultSuffix, QStringLiteral("json"));
    QCOMPARE(read(folder + QStringLiteral("/meta.json")), QByteArray("{\n  \"n\": 1e-7,\n  \"s\": \"<b>\"\n}"));
    // The folder holds the one file: neither a "meta" without suffix nor a temporary file is left
    // behind.
    QCOMPARE(QDir(folder).entryList(QDir::Files | QDir::NoDotAndDotDot), QStringList{QStringLiteral("meta.json")});
    QCOMPARE(notices.size(), 1);
    QCOMPARE(notices.first().first().toString(), QStringLiteral("Downloaded"));
}

void TestMaximizedMetadataViewState::cancelWritesNothing()
{
    QTemporaryDir dir;
    State state(itemWith("video/mp4", "a.mp4", R"({"n":1})"), ServerMediaTab::videos, {});
    QSignalSpy notices(&state, &State::successNotice);
    answerDialog(std::nullopt);
    awaitTask(state.exportMetadata(nullptr));
    // Shows that the dialog was really reached, so the missing notice comes from the cancel and
    // not from an earlier return.
    QVERIFY(m_asked);
    QCOMPARE(notices.size(), 0);
    QVERIFY(QDir(dir.path()).isEmpty());
}

void TestMaximizedMetadataViewState::failedWriteKeepsTheOldFileAndShowsNothing()
{
    QTemporaryDir dir;
    const QString target = dir.filePath(QStringLiteral("meta.json"));
    QFile old(target);
    QVERIFY(old.open(QIODevice::WriteOnly));
    old.write("old");
    old.close();
    // The temporary file's place is taken by a folder, so the write cannot start.
    QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("meta.json.tmp")));
    State state(itemWith("video/mp4", "a.mp4", R"({"n":1})"), ServerMediaTab::videos, {});
    QSignalSpy notices(&state, &State::successNotice);
    answerDialog(target);
    awaitTask(state.exportMetadata(nullptr));
    // The old content survives because the target is not opened for writing before the new text is
    // complete in the temporary file.
    QCOMPARE(read(target), QByteArray("old"));
    QCOMPARE(notices.size(), 0);
    // The failure is reported through one log message only; no success notice is sent.
    QCOMPARE(g_logged.size(), 1);
    QVERIFY(g_logged.first().startsWith(QStringLiteral("Failed to write metadata JSON file: ")));
}

// The text to copy is fixed when the menu opens. The item changes from v 1 to v 2 while it is
// open, and the copy still gives 1, the text the user saw, while the page itself moves on to 2.
void TestMaximizedMetadataViewState::copyTakesTheTextOfWhenTheMenuOpened()
{
    int opened = 0;
    int closed = 0;
    State::Callbacks calls;
    // The page hands over a function that would close its menu; this test only counts the call.
    // The counters are declared before the state, so they outlive the callbacks that refer to
    // them.
    calls.onOptionsMenuOpened = [&](std::function<void()>) { ++opened; };
    calls.onOptionsMenuClosed = [&] { ++closed; };
    State state(itemWith("video/mp4", "a.mp4", R"({"v":1})"), ServerMediaTab::videos, std::move(calls));
    // Attached before setItem, so that it watches the model's signals while the lines are
    // replaced.
    QAbstractItemModelTester tester(state.lines(), QAbstractItemModelTester::FailureReportingMode::QtTest);
    QSignalSpy notices(&state, &State::successNotice);
    state.optionsMenuOpened(QJSValue());
    ServerMediaItem changed = state.item();
    changed.metadataJson = QByteArray(R"({"v":2})");
    state.setItem(changed);
    state.copyMetadata();
    state.optionsMenuClosed();
    QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("{\n  \"v\": 1\n}"));
    QCOMPARE(notices.first().first().toString(), QStringLiteral("Copied"));
    QCOMPARE(opened, 1);
    QCOMPARE(closed, 1);
    // The lines follow the new map.
    QCOMPARE(state.allText(), QStringLiteral("{\n  \"v\": 2\n}"));
    // Opening brace, one member, closing brace; row 1 is therefore the member with its two-space
    // indent.
    QCOMPARE(state.lines()->rowCount(), 3);
    QCOMPARE(state.lines()->index(1).data(MetadataLinesModel::PlainRole).toString(), QStringLiteral("  \"v\": 2"));
}

// The clipboard needs a GUI application object, so a main function without an application would
// not do here.
QTEST_MAIN(TestMaximizedMetadataViewState)
#include "tst_maximized_metadata_view_state.moc"
