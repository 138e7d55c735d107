/*
 * Drives the upload dialog in a shown window against a local service and judges each case by what
 * the form holds, which notice appears and which requests reached the service. Each test starts
 * from init(), which shows the server, opens the dialog and then empties the request log, so a
 * test's log begins with the upload's own traffic. drop() and startUpload() push a file through
 * the form, wire() turns the log into short comparable lines, and injected faults or held answers
 * steer the service into failures or pauses. cleanup() lets held answers go before the window is
 * destroyed, and the service, its server and the temporary folder are shared by the whole run.
 */
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QQuickItem>
#include <QScopeGuard>
#include <QQuickView>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QtQml/qqmlextensionplugin.h>

#include <memory>

#include "features/dashboard/screens/dashboard_requests.h"
#include "features/dashboard/screens/dashboard_screen_state.h"
#include "features/dashboard/utils/new_media/new_media_tracker.h"
#include "features/dashboard/widgets/server_content/media/navigation/upload/models/supported_media.h"
#include "features/dashboard/widgets/server_content/media/navigation/upload/services/upload_transfer.h"
#include "features/dashboard/widgets/server_content/media/navigation/upload/upload_tab_content_state.h"
#include "shared/widgets/banner_notification_state.h"
#include "shared/widgets/text_controller.h"
#include "support/scene_points.h"
#include "support/server_frame_scene.h"
#include "support/scratch_files.h"
#include "support/service_fixture.h"
#include "support/storage_form.h"
#include "support/test_clock.h"
#include "support/visual_tree.h"

using namespace std::chrono_literals;

// Pulls the statically linked QML module into this executable; without the reference the linker
// could drop it and the scene's types would not be found.
Q_IMPORT_QML_PLUGIN(CorvalenPlugin)

Q_DECLARE_METATYPE(QList<QUrl>)

namespace {
// Compared with the whole notice, so the order of the extensions and the punctuation are part of
// the check, and a newly supported type has to be added here too.
const QString kUnsupported = QStringLiteral("Unsupported file type. Supported types: .mp4, .mov, .webm, .mkv, .m4v, .jpg, "
                                            ".jpeg, .png, .gif, .webp, .bmp, .heic, .heif, .mp3, .m4a, .wav, .flac, .ogg, "
                                            ".oga, .opus, .aac");
// Goes with an Attention notice rather than an Error one, because the first of the dropped files
// is still taken.
const QString kOnlyOne = QStringLiteral("Only one file can be uploaded at a time. The extra files were ignored.");
} // namespace

// The upload dialog opened from the navigation bar against the local service: the form's
// rules, drops and the file picker, the banner's timing, and whole uploads read from the
// service's request log.
class TestServerMediaUploadDialog : public QObject
{
    Q_OBJECT
private slots:
    // Qt Test runs this once before the first test, while init() and cleanup() run around every
    // test function and every data row.
    void initTestCase();
    void init();
    void cleanup();

    void opensTheMediaMenuWithItsForm();
    // A slot with the _data suffix fills the table for the slot of the same name without it, which
    // then runs once per row.
    void buttonFollowsTitleAndFile_data();
    void buttonFollowsTitleAndFile();
    void unsupportedDropClearsTheSelection_data();
    void unsupportedDropClearsTheSelection();
    void twoDroppedFilesKeepTheFirst();
    void dropOfSomethingElseIsIgnored_data();
    void dropOfSomethingElseIsIgnored();
    void secondNoticeStaysFiveSeconds();
    void pickerOpensAndTakesATypedPath();
    void goodUploadWireOrder();
    void uploadedPictureGetsItsThumbnail();
    void failedUploadIsReportedAndCleanedUp_data();
    void failedUploadIsReportedAndCleanedUp();
    void closingMidTransferWithdrawsTheUpload();
    void progressEventsLeaveTheRestOfTheFormAlone();
    void fileGoneBeforeTheUploadSendsNothing();

private:
    void openDialog();
    // Gives null when nothing of that name is in the window, which is how the tests see that the
    // dialog has gone.
    QQuickItem *find(const QString &name) const { return findItemBelow(m_view->contentItem(), name); }
    DashboardScreenState *dashboard() const { return serverFrameDashboard(*m_view); }
    // Valid only while the dialog is open: the lookup is dereferenced without a check, so a test
    // that closes the dialog must take what it needs from the form beforehand.
    UploadTabContentState *form() const { return find(QStringLiteral("uploadTabContent"))->property("form").value<UploadTabContentState *>(); }
    BannerNotificationState *notices() const;
    QString writeFile(const QString &name, qsizetype bytes);
    void drop(const QStringList &paths);
    void click(QQuickItem *item);
    void startUpload(const QString &path);
    QStringList wire();
    void type(const QString &text);
    QString serverPath() const { return QStringLiteral("/secure/servers/") + m_serverId; }

    // Declared before the view so that it is destroyed after it: the window never outlives the
    // service it talks to.
    ServiceFixture m_fixture;
    // One folder for the whole run, so files and folders made by one test are still there in the
    // next; tests that need a different kind of entry use a different name.
    QTemporaryDir m_files;
    std::unique_ptr<QQuickView> m_view;
    QString m_serverId;
};

// The service must be running before the account and its server can be made on it. That one server
// serves all the tests, so media uploaded by one test is still in it for the later ones.
void TestServerMediaUploadDialog::initTestCase()
{
    m_fixture.start();
    m_serverId = m_fixture.signInOwnerOf(QStringLiteral("Alder Hall"));
}

void TestServerMediaUploadDialog::init()
{
    // Drops a fault or hold that an earlier test left unused, which would otherwise hit this
    // test's first matching request.
    m_fixture.service().faults().clear();
    m_view = showServerFrame(m_serverId);
    // A failed check here ends init() early, leaving m_view null; cleanup() allows for that.
    QVERIFY(m_view);
    openDialog();
    // Has to come after the dialog is open. The requests made while the window loads would
    // otherwise be counted, and goodUploadWireOrder() relies on entry 0 being the upload's POST
    // /media.
    m_fixture.service().requestLog().clear();
}

void TestServerMediaUploadDialog::cleanup()
{
    // Comes first because a test that stopped early may still have an answer on hold, and the
    // requests behind it should be finished before the tracker is flushed and the window goes.
    m_fixture.service().releaseHeldAnswers();
    if (m_view)
        awaitTask(dashboard()->newMediaTracker().flush());
    // Last, since the tracker flushed above is reached through the dashboard that this view holds.
    m_view.reset();
}

void TestServerMediaUploadDialog::openDialog()
{
    // At this point the name finds the navigation bar's button. The form's submit button has the
    // same object name, so once the dialog is open it is looked up below uploadTabContent instead.
    click(find(QStringLiteral("uploadButton")));
    QTRY_VERIFY(find(QStringLiteral("uploadTabContent")));
    // The form existing is not enough to go on: this polls the page's grandparent, the item
    // opensTheMediaMenuWithItsForm() reads as the route, until its value is exactly 1.0.
    QTRY_COMPARE(find(QStringLiteral("uploadDialogPage"))->parentItem()->parentItem()->property("t").toReal(), 1.0);
}

BannerNotificationState *TestServerMediaUploadDialog::notices() const
{
    // Needs the dialog page to be present. A test that wants to watch notices across the closing
    // has to fetch this object before it closes the dialog.
    return find(QStringLiteral("uploadDialogPage"))->findChild<BannerNotificationState *>(QStringLiteral("uploadNotifications"));
}

QString TestServerMediaUploadDialog::writeFile(const QString &name, qsizetype bytes)
{
    // The content is mere filler of the asked length, so an .mp4 or .png made here is one by name
    // alone. The exact length matters where a request body states the file size.
    return writeFilledFile(m_files, name, bytes);
}

// Feeds the form the calls of a drag and drop directly instead of synthesising drag events, so the
// order matters: dragging is switched on first, then the files arrive.
void TestServerMediaUploadDialog::drop(const QStringList &paths)
{
    QList<QUrl> urls;
    for (const QString &path : paths)
        urls.append(path.contains(QLatin1String("://")) ? QUrl(path) : QUrl::fromLocalFile(path));
    form()->setDragging(true);
    form()->filesDropped(urls);
    // The form itself must end the dragging state, whether it took the drop, refused it or ignored
    // it.
    QVERIFY(!form()->isDragging());
}

void TestServerMediaUploadDialog::click(QQuickItem *item)
{
    // Turns a missing item into a recorded failure instead of a null dereference. It returns from
    // this helper alone, so the calling test still runs on to its next check.
    QVERIFY(item);
    const QPoint centre = centreOf(item);
    QTest::mouseClick(m_view.get(), Qt::LeftButton, Qt::NoModifier, centre);
}

void TestServerMediaUploadDialog::startUpload(const QString &path)
{
    // Set through the controller to save typing; this title comes back in the request body that
    // goodUploadWireOrder() compares.
    form()->titleController()->setText(QStringLiteral("Evening walk"));
    drop({path});
    // Checked without waiting: a title and an accepted file are enough, although the file's size
    // may still be on its way.
    QVERIFY(form()->canUpload());
    // Searched below the form, because a search from the window could find the navigation bar's
    // button of the same name.
    click(find(QStringLiteral("uploadTabContent"))->findChild<QQuickItem *>(QStringLiteral("uploadButton")));
    QTRY_VERIFY(form()->isUploading());
}

void TestServerMediaUploadDialog::type(const QString &text)
{
    // The keys go to whatever has focus in the window, so callers must focus a field first. A
    // character outside Latin-1 would turn into 0, so titles and the temporary folder's path have
    // to stay within Latin-1.
    for (const QChar c : text)
        QTest::keyClick(m_view.get(), c.toLatin1());
}

// Method and path of every request after the server's own path.
QStringList TestServerMediaUploadDialog::wire()
{
    QStringList lines;
    for (const LoggedRequest &entry : m_fixture.service().requestLog().entries()) {
        // Takes what follows the last occurrence of the server id: "/secure/servers/<id>/media"
        // becomes "/media". A target without the id, such as "/upload", is one single section and
        // stays whole.
        QString target = QString::fromUtf8(entry.target).section(m_serverId, -1);
        const QString mediaPrefix = QStringLiteral("/media/");
        // Three slashes mean an action on one item: "/media/abc/verify-upload" becomes
        // "/media/ID/verify-upload", so expected lists need not know the generated id.
        // "/media/abc" has two slashes and keeps its id.
        if (target.startsWith(mediaPrefix) && target.count(u'/') == 3)
            target = mediaPrefix + QStringLiteral("ID/") + target.section(u'/', 3);
        lines.append(QString::fromLatin1(entry.method) + u' ' + target);
    }
    // Works on the finished list, after the ids have been replaced. The tests compare what it
    // leaves, with the first GET /storage ahead of POST /upload.
    listRefreshBeforeTransfer(lines);
    return lines;
}

void TestServerMediaUploadDialog::opensTheMediaMenuWithItsForm()
{
    QQuickItem *menu = find(QStringLiteral("uploadMenu"));
    QCOMPARE(menu->property("title").toString(), QStringLiteral("Media"));
    QCOMPARE(menu->property("hasTabButtons").toBool(), false);
    QCOMPARE(menu->property("fixedHeight").toBool(), false);
    // A first row without a second, checked below, means the menu offers exactly one tab.
    QVERIFY(find(QStringLiteral("tabRow0")));
    QObject *tab = menu->property("selectedTab").value<QObject *>();
    QVERIFY(tab);
    QCOMPARE(tab->property("label").toString(), QStringLiteral("Upload"));
    QCOMPARE(tab->property("iconPath").toString(), QStringLiteral("assets/icons/upload.svg"));
    QVERIFY(!find(QStringLiteral("tabRow1")));
    // The dialog's outer item is two levels above its page; openDialog() waits on the same one.
    QQuickItem *route = find(QStringLiteral("uploadDialogPage"))->parentItem()->parentItem();
    QCOMPARE(route->property("barrierDismissible").toBool(), true);
    QCOMPARE(route->property("barrierLabel").toString(), QStringLiteral("Close Upload Menu"));
    QCOMPARE(form()->serverId(), m_serverId);
    QCOMPARE(form()->nameFilters().size(), 1);
    // One filter entry holds every pattern, each in lower and upper case, so that a file like
    // Holiday.JPG is also listed where matching is case sensitive.
    QVERIFY(form()->nameFilters().first().contains(QLatin1String("*.mp4 *.MP4")));
    QVERIFY(!form()->canUpload());
}

void TestServerMediaUploadDialog::buttonFollowsTitleAndFile_data()
{
    QTest::addColumn<QString>("title");
    QTest::addColumn<bool>("withFile");
    QTest::addColumn<bool>("enabled");
    // The title is not trimmed: three spaces count as a title and enable the button, while the
    // empty title in the next row does not.
    QTest::newRow("three spaces and a file") << QStringLiteral("   ") << true << true;
    QTest::newRow("empty title and a file") << QString() << true << false;
    QTest::newRow("a title without a file") << QStringLiteral("Walk") << false << false;
}

void TestServerMediaUploadDialog::buttonFollowsTitleAndFile()
{
    QFETCH(QString, title);
    QFETCH(bool, withFile);
    QFETCH(bool, enabled);
    // The upper-case extension is deliberate: the type has to be recognised whatever the case,
    // which the video icon at the end confirms.
    if (withFile)
        drop({writeFile(QStringLiteral("walk.MP4"), 100)});
    auto *field = find(QStringLiteral("titleField"))->findChild<QQuickItem *>(QStringLiteral("field"));
    // type() sends keys to the window, so without focus the title would not land in this field. An
    // empty title sends no keys at all.
    field->forceActiveFocus();
    type(title);
    // Proves that the keystrokes reached the form's controller, so the button's state below is
    // judged on the title of this row.
    QCOMPARE(form()->titleController()->text(), title);
    QQuickItem *button = find(QStringLiteral("uploadTabContent"))->findChild<QQuickItem *>(QStringLiteral("uploadButton"));
    QCOMPARE(button->property("buttonEnabled").toBool(), enabled);
    if (withFile)
        QCOMPARE(form()->fileIconPath(), QStringLiteral("assets/icons/video.svg"));
}

void TestServerMediaUploadDialog::unsupportedDropClearsTheSelection_data()
{
    // Whatever was dropped, a name without a supported type is refused with the notice.
    QTest::addColumn<QString>("dropped");
    // "a.txt" and "holiday" are only keys; the test replaces them with a real file and a real
    // folder under m_files. The remote address is used as it is.
    QTest::newRow("a text file") << QStringLiteral("a.txt");
    QTest::newRow("a folder") << QStringLiteral("holiday");
    QTest::newRow("a remote page") << QStringLiteral("https://example.test/page.html");
}

void TestServerMediaUploadDialog::unsupportedDropClearsTheSelection()
{
    QFETCH(QString, dropped);
    if (dropped == QLatin1String("a.txt"))
        dropped = writeFile(dropped, 100);
    else if (dropped == QLatin1String("holiday")) {
        // This folder has no extension and so gets the notice. A folder named x.mp4 passes the
        // name check and is ignored silently, which dropOfSomethingElseIsIgnored() covers.
        dropped = m_files.filePath(dropped);
        QVERIFY(QDir().mkpath(dropped));
    }
    // A good file is selected first, since otherwise an empty form at the end would not show that
    // the refused drop cleared anything.
    drop({writeFile(QStringLiteral("b.mp4"), 100)});
    QCOMPARE(form()->fileName(), QStringLiteral("b.mp4"));
    drop({dropped});
    QCOMPARE(notices()->message(), kUnsupported);
    QCOMPARE(notices()->type(), NotificationType::Error);
    QVERIFY(!form()->hasFile());
    // The line may already be hidden or still be part of the way through its fade, so either state
    // passes; a visible line at full opacity does not.
    QVERIFY(!find(QStringLiteral("selectedFile"))->isVisible() || find(QStringLiteral("selectedFile"))->opacity() < 1);
}

void TestServerMediaUploadDialog::twoDroppedFilesKeepTheFirst()
{
    // The sizes differ, 2048 and 10 bytes, and the name checked next must be the first one's: the
    // extra file is left out, not swapped in.
    drop({writeFile(QStringLiteral("first.mp4"), 2048), writeFile(QStringLiteral("second.mp4"), 10)});
    QCOMPARE(form()->fileName(), QStringLiteral("first.mp4"));
    QCOMPARE(notices()->message(), kOnlyOne);
    QCOMPARE(notices()->type(), NotificationType::Attention);
    // The name is known at once, but the size arrives later and has to be waited for.
    QTRY_VERIFY(form()->hasFileSize());
    QCOMPARE(find(QStringLiteral("fileSize"))->property("text").toString(), form()->fileSizeText());
    // The file line fades in after the selection, so its size shows when the line has.
    QTRY_VERIFY(find(QStringLiteral("fileSize"))->isVisible());
    QVERIFY(!form()->fileSizeText().isEmpty());
}

void TestServerMediaUploadDialog::dropOfSomethingElseIsIgnored_data()
{
    QTest::addColumn<QString>("dropped");
    // Both names carry a supported extension, so neither gets the unsupported notice; they fail
    // because they are not local files.
    QTest::newRow("a folder named like a video") << QStringLiteral("folder");
    QTest::newRow("a remote address") << QStringLiteral("https://example.test/clip.mp4");
}

void TestServerMediaUploadDialog::dropOfSomethingElseIsIgnored()
{
    QFETCH(QString, dropped);
    if (dropped == QLatin1String("folder")) {
        dropped = m_files.filePath(QStringLiteral("x.mp4"));
        QVERIFY(QDir().mkpath(dropped));
    }
    const QString kept = writeFile(QStringLiteral("kept.mp3"), 10);
    drop({kept});
    drop({dropped});
    // An ignored drop differs from a refused one: the earlier selection stays and no notice is
    // shown.
    QCOMPARE(form()->filePath(), kept);
    QCOMPARE(notices()->message(), QString());
}

void TestServerMediaUploadDialog::secondNoticeStaysFiveSeconds()
{
    // Must exist before the first drop, so that the notice's time is measured on the clock the
    // test moves.
    TestClock clock;
    drop({writeFile(QStringLiteral("a.txt"), 1)});
    QCOMPARE(notices()->message(), kUnsupported);
    clock.advance(3s);
    drop({writeFile(QStringLiteral("c.mp4"), 1), writeFile(QStringLiteral("d.mp4"), 1)});
    QCOMPARE(notices()->message(), kOnlyOne);
    // The second notice came at 3 s, so this is 7.9 s on the clock. Had the first notice's five
    // seconds kept running, they would have ended at 5 s and taken the second notice with them.
    clock.advance(4900ms);
    QCOMPARE(notices()->message(), kOnlyOne);
    // Now 8.1 s on the clock, 5.1 s after the second notice, so its own time is up.
    clock.advance(200ms);
    QCOMPARE(notices()->message(), QString());
}

void TestServerMediaUploadDialog::pickerOpensAndTakesATypedPath()
{
    const QString path = writeFile(QStringLiteral("Holiday.JPG"), 64);
    click(find(QStringLiteral("browseLink")));
    // The file dialog is looked up as a plain QObject in the form's object tree, because find()
    // searches visual items.
    QObject *dialog = find(QStringLiteral("uploadTabContent"))->findChild<QObject *>(QStringLiteral("fileDialog"));
    QVERIFY(dialog);
    QTRY_VERIFY(dialog->property("visible").toBool());
    QCOMPARE(dialog->property("title").toString(), QString());
    // The list is found inside this window, so the dialog is drawn in the scene and takes the keys
    // sent to m_view.
    QTRY_VERIFY(find(QStringLiteral("fileDialogListView")));

    // Ctrl+L goes to the path entry and Ctrl+A selects what it already holds, so the typed path
    // replaces that text instead of being added to it.
    QTest::keyClick(m_view.get(), Qt::Key_L, Qt::ControlModifier);
    QTest::keyClick(m_view.get(), Qt::Key_A, Qt::ControlModifier);
    type(path);
    QTest::keyClick(m_view.get(), Qt::Key_Return);
    QTRY_COMPARE(form()->filePath(), path);
    QCOMPARE(form()->fileName(), QStringLiteral("Holiday.JPG"));
    QCOMPARE(form()->fileIconPath(), QStringLiteral("assets/icons/image.svg"));
    QTRY_VERIFY(!dialog->property("visible").toBool());
}

void TestServerMediaUploadDialog::goodUploadWireOrder()
{
    // The length returns as "file_size":200000 in the request body compared below.
    const QString path = writeFile(QStringLiteral("walk.png"), 200000);
    startUpload(path);
    // A successful upload closes the dialog by itself, so its absence is the sign that the
    // pipeline has finished.
    QTRY_VERIFY_WITH_TIMEOUT(!find(QStringLiteral("uploadDialogPage")), 20000);
    QTRY_COMPARE(dashboard()->selectedServer()->tabIndex(), 1);
    // One refresh follows the creation of the item and a second comes after the upload is
    // verified. Both must be in the log before it is read.
    QTRY_COMPARE(m_fixture.service().requestLog().count("GET", serverPath() + QStringLiteral("/storage")), 2);
    QTRY_VERIFY(!dashboard()->selectedServer()->mediaLoading());

    const QStringList sent = wire();
    const QStringList start{QStringLiteral("POST /media"), QStringLiteral("GET /storage"), QStringLiteral("POST /upload"),
                            QStringLiteral("POST /media/ID/verify-upload")};
    // These four steps depend on each other and have a fixed order. The dashboard and storage
    // reads that follow may come in either order, so they are looked up by presence alone.
    QCOMPARE(sent.mid(0, 4), start);
    QVERIFY2(sent.mid(4).contains(QStringLiteral("GET /dashboard?tab=server-image")), qPrintable(sent.join(u',')));
    QVERIFY2(sent.mid(4).contains(QStringLiteral("GET /storage")), qPrintable(sent.join(u',')));

    const QList<LoggedRequest> &log = m_fixture.service().requestLog().entries();
    // A byte-for-byte comparison, so the order of the keys and the lack of spaces count as well.
    QCOMPARE(log.at(0).body, QByteArray(R"({"title":"Evening walk","description":"","media_context":"server-image",)"
                                        R"("content_type":"image/png","original_filename":"walk.png","file_size":200000})"));
    QList<FormPart> parts;
    const LoggedRequest *storage = findStoragePost(log);
    QVERIFY(storage);
    verifyStorageForm(*storage, "image/png", parts);
    // A failed check inside the helper returns only from the helper. Stopping here keeps the next
    // line from reading the last element of a list that may be empty.
    if (QTest::currentTestFailed())
        return;
    // The file has to be the last part, because S3 ignores form fields that come after it.
    QCOMPARE(parts.last().fileName, std::optional<QString>(QStringLiteral("walk.png")));
}

void TestServerMediaUploadDialog::uploadedPictureGetsItsThumbnail()
{
    // A real picture is needed here, as writeFile()'s filler could not be decoded into a
    // thumbnail.
    QImage image(640, 360, QImage::Format_RGB32);
    image.fill(QColor(30, 120, 90));
    const QString path = m_files.filePath(QStringLiteral("meadow.png"));
    QVERIFY(image.save(path, "PNG"));
    ServiceContext &service = m_fixture.service().state();
    service.thumbnailAfterRequests = 2;
    // The service state is shared by later tests, so the setting is put back even when a check
    // ends this test early.
    const auto restore = qScopeGuard([&service] { service.thumbnailAfterRequests = 0; });

    // Connected before the upload starts, so the signal cannot be missed. The spy keeps the
    // recorded arguments after the dialog that sent them has closed.
    QSignalSpy uploaded(find(QStringLiteral("uploadTabContent")), SIGNAL(uploaded(QString,QString)));
    startUpload(path);
    QTRY_COMPARE_WITH_TIMEOUT(uploaded.size(), 1, 20000);
    const QString mediaId = uploaded.first().at(1).toString();
    const MediaRecord *stored = service.media.byId(mediaId);
    QVERIFY(stored);
    QCOMPARE(stored->fileSizeBytes, QFileInfo(path).size());

    // The stored file was made into a thumbnail, which the item names from its third request
    // on: the dashboard's poll, a second apart, puts it on the item in the tab.
    const auto polledKey = [&]() -> QString {
        // The tab has no media while a load is under way; an empty key then just makes the wait
        // below try again.
        if (!dashboard()->selectedServer()->tabMedia())
            return {};
        for (const ServerMediaItem &item : dashboard()->selectedServer()->tabMedia()->media) {
            if (item.id == mediaId)
                return item.thumbnailS3Key.value_or(QString());
        }
        return {};
    };
    QTRY_VERIFY_WITH_TIMEOUT(!polledKey().isEmpty(), 20000);
    // The first two requests are answered without the key and the third with it. More than three
    // are fine, since polling may go on until the test notices.
    QVERIFY(m_fixture.service().requestLog().count("GET", serverPath() + QStringLiteral("/media/") + mediaId) >= 3);
    const auto thumbnail = service.blobs.get(polledKey());
    QVERIFY(thumbnail);
    // Decoding proves that the key leads to a real image and not merely to some stored bytes.
    QVERIFY(!QImage::fromData(thumbnail->data()).isNull());
}

void TestServerMediaUploadDialog::failedUploadIsReportedAndCleanedUp_data()
{
    QTest::addColumn<QString>("faultPath");
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<QByteArray>("contentType");
    QTest::addColumn<QString>("notice");
    QTest::addColumn<QStringList>("expectedWire");

    const QByteArray json = "application/json";
    // A failure after the item was created has to withdraw it: cancel-upload goes out and storage
    // is read a second time, so this list holds two storage reads.
    const QStringList withdrawn{QStringLiteral("POST /media"), QStringLiteral("GET /storage"), QStringLiteral("POST /upload"),
                                QStringLiteral("POST /media/ID/cancel-upload"), QStringLiteral("GET /storage")};
    // Even a 200 from storage is reported as a failure here, and the item is withdrawn.
    QTest::newRow("storage answers 200") << QStringLiteral("/upload") << 200 << QByteArray() << json
                                         << QStringLiteral("Exception: Upload to S3 failed: HTTP 200") << withdrawn;
    // The body is XML and holds no service message, so the notice falls back to the general text.
    QTest::newRow("storage refuses with XML")
        << QStringLiteral("/upload") << 403 << QByteArray("<?xml version=\"1.0\"?><Error><Code>AccessDenied</Code></Error>")
        << QByteArray("application/xml") << QStringLiteral("An unexpected error occurred.") << withdrawn;
    // A 409 on creation makes no item, so there is nothing to transfer or cancel, but the storage
    // figures are still read once. The 400 in the next row leads to no read at all.
    QTest::newRow("storage full") << QStringLiteral("media") << 409 << QByteArray(R"({"message":"Storage full"})") << json
                                  << QStringLiteral("Storage full")
                                  << QStringList{QStringLiteral("POST /media"), QStringLiteral("GET /storage")};
    QTest::newRow("bad request") << QStringLiteral("media") << 400 << QByteArray(R"({"message":"Bad title"})") << json
                                 << QStringLiteral("Bad title") << QStringList{QStringLiteral("POST /media")};
}

void TestServerMediaUploadDialog::failedUploadIsReportedAndCleanedUp()
{
    QFETCH(QString, faultPath);
    QFETCH(int, status);
    QFETCH(QByteArray, body);
    QFETCH(QByteArray, contentType);
    QFETCH(QString, notice);
    QFETCH(QStringList, expectedWire);
    // The server id exists only at run time, so the table says "media" and the full path is built
    // here. The exact match keeps the fault away from /media/ID/cancel-upload.
    const QString path = faultPath == QLatin1String("media") ? serverPath() + QStringLiteral("/media") : faultPath;
    FaultRule fault{"POST", path, FaultRule::Match::Exact, FaultRule::Action::Status, 0ms, status, body, 1};
    fault.contentType = contentType;
    m_fixture.service().faults().add(fault);
    // Every storage refresh the dialog asks for goes out as one storage GET.
    QSignalSpy refreshes(m_view->rootObject()->property("frame").value<QObject *>(), SIGNAL(storageRefreshRequested(QString)));

    startUpload(writeFile(QStringLiteral("song.mp3"), 4096));
    QTRY_COMPARE(notices()->message(), notice);
    QCOMPARE(notices()->type(), NotificationType::Error);
    // Taken from the expected list: 2 for the withdrawn cases, 1 for a full storage and 0 for a
    // bad request.
    const qsizetype storageGets = expectedWire.count(QStringLiteral("GET /storage"));
    // The notice can come before the clean-up is over. These waits let the last requests arrive,
    // so that the exact comparison of the log does not run too early.
    QTRY_VERIFY(!form()->isUploading());
    QTRY_COMPARE(refreshes.size(), storageGets);
    QTRY_COMPARE(m_fixture.service().requestLog().count("GET", serverPath() + QStringLiteral("/storage")), storageGets);
    QCOMPARE(wire(), expectedWire);
    // The form stays for another attempt.
    QVERIFY(!form()->isTransferring());
    QCOMPARE(form()->uploadProgress(), 0.0);
    // Title and file are both kept, so the button can be pressed again without filling in
    // anything.
    QVERIFY(form()->canUpload());
}

void TestServerMediaUploadDialog::closingMidTransferWithdrawsTheUpload()
{
    // Keeps the answer to the transfer back, so the upload stays unfinished for as long as the
    // test needs.
    m_fixture.service().faults().hold(QStringLiteral("/upload"));
    startUpload(writeFile(QStringLiteral("long.mp4"), 300000));
    // A held answer means the transfer request has reached the service; closing earlier would test
    // a withdrawal before the transfer.
    QTRY_COMPARE(m_fixture.service().heldAnswers(), 1);
    QVERIFY(form()->isTransferring());
    // Fetched while the page exists, because notices() cannot be called once the dialog is closed.
    QSignalSpy shown(notices(), &BannerNotificationState::messageChanged);

    QTest::keyClick(m_view.get(), Qt::Key_Escape);
    QTRY_VERIFY(!find(QStringLiteral("uploadDialogPage")));
    QTRY_COMPARE(m_fixture.service().requestLog().count("GET", serverPath() + QStringLiteral("/storage")), 2);
    // Skips POST /media and the first storage read and compares what follows: the transfer, its
    // withdrawal and the refresh after it.
    QCOMPARE(wire().mid(2), (QStringList{QStringLiteral("POST /upload"), QStringLiteral("POST /media/ID/cancel-upload"),
                                         QStringLiteral("GET /storage")}));
    // Closing the dialog is the user's own choice, so the broken transfer must not raise a notice.
    QCOMPARE(shown.size(), 0);
    QCOMPARE(dashboard()->selectedServer()->tabIndex(), 0);
}

// Frequent progress reports must reach the progress ring and tooltip without firing the form's
// general change signal, on which the rest of the form would be read again. The test counts both
// signals over 100 reports.
void TestServerMediaUploadDialog::progressEventsLeaveTheRestOfTheFormAlone()
{
    // Held once the whole body is in, so the form stays in its transfer phase.
    m_fixture.service().faults().hold(QStringLiteral("/upload"), 1);
    UploadTabContentState *state = form();
    // Serves as the connection's context: when the test returns it goes away and takes with it the
    // lambda that refers to local variables.
    QObject probe;
    int formChangesInTransfer = 0;
    connect(state, &UploadTabContentState::changed, &probe, [&] { formChangesInTransfer += state->isTransferring() ? 1 : 0; });
    const QMetaObject *meta = state->metaObject();
    // The signal is found through the property itself, so the test follows whichever one
    // uploadProgress declares.
    QSignalSpy progressChanges(state, meta->property(meta->indexOfProperty("uploadProgress")).notifySignal());
    startUpload(writeFile(QStringLiteral("long.mp3"), 300000));
    QTRY_COMPARE(m_fixture.service().heldAnswers(), 1);
    // The whole body has been sent although the answer is still held, so progress stands at 1.0
    // while the form remains in its transfer phase.
    QTRY_COMPARE(state->uploadProgress(), 1.0);

    // A long transfer goes on reporting, as the pipeline does on each storage progress event.
    auto *transfer = state->findChild<UploadTransfer *>();
    QVERIFY(transfer);
    // Drops the reports of the real transfer, so the count below covers just the hundred made
    // here.
    progressChanges.clear();
    // Step 1 reports 0.01 with 3000 of 300000 bytes and step 100 reports 1.0 with all of them.
    // Every step changes the value, so each must notify exactly once.
    for (int step = 1; step <= 100; ++step)
        transfer->setProgress(step / 100.0, step * 3000, 300000, step * 1000.0);
    QCOMPARE(progressChanges.size(), 100);
    // Only the step into the transfer phase re-read the form.
    QCOMPARE(formChangesInTransfer, 1);

    // The ring and the tooltip still follow every step.
    transfer->setProgress(0.5, 150000, 300000, 2500);
    QQuickItem *button = find(QStringLiteral("uploadTabContent"))->findChild<QQuickItem *>(QStringLiteral("uploadButton"));
    QCOMPARE(button->property("progress").toDouble(), 0.5);
    // The tooltip appears on hovering over the button, so the pointer has to be there before it
    // can be looked up.
    QTest::mouseMove(m_view.get(), centreOf(button));
    QTRY_VERIFY(find(QStringLiteral("transferProgress")));
    QQuickItem *tooltip = find(QStringLiteral("transferProgress"));
    QCOMPARE(tooltip->property("bytesDone").toDouble(), 150000.0);
    QCOMPARE(tooltip->property("bytesTotal").toDouble(), 300000.0);
    QCOMPARE(tooltip->property("bytesPerSecond").toDouble(), 2500.0);
    // Sent while the tooltip is open: the same item has to follow, without being hovered over
    // again.
    transfer->setProgress(0.75, 225000, 300000, 3000);
    QCOMPARE(tooltip->property("fraction").toDouble(), 0.75);
    QCOMPARE(tooltip->property("bytesDone").toDouble(), 225000.0);

    m_fixture.service().releaseHeldAnswers();
    QTRY_VERIFY_WITH_TIMEOUT(!find(QStringLiteral("uploadDialogPage")), 20000);
    // Finishing and closing must not fire the general signal again while the form still counts as
    // transferring. The counter is a local variable, so it can be read after the form has gone.
    QCOMPARE(formChangesInTransfer, 1);
}

void TestServerMediaUploadDialog::fileGoneBeforeTheUploadSendsNothing()
{
    const QString path = writeFile(QStringLiteral("gone.mp4"), 10);
    form()->titleController()->setText(QStringLiteral("Gone"));
    drop({path});
    // The file disappears after the form has accepted it, so the failure comes up when the upload
    // begins and not at the drop.
    QVERIFY(QFile::remove(path));
    // Clicked directly, because startUpload() would go on to wait for an uploading state that this
    // case need not show.
    click(find(QStringLiteral("uploadTabContent"))->findChild<QQuickItem *>(QStringLiteral("uploadButton")));
    QTRY_COMPARE(notices()->message(), QStringLiteral("An unexpected error occurred."));
    QCOMPARE(notices()->type(), NotificationType::Error);
    QVERIFY(!form()->isUploading());
    QCOMPARE(form()->uploadProgress(), 0.0);
    // Not even POST /media may go out, or an item without a file would be left on the server.
    QCOMPARE(wire(), QStringList());
}

// The test class is declared in this .cpp, so moc's output for it has to be included after it.
QTEST_MAIN(TestServerMediaUploadDialog)
#include "tst_server_media_upload_dialog.moc"
