/*
 * Runs the download of a MaximizedMediaViewState with no QML: a SaveDialog handler answers with a
 * path, and the results are read from disk, from the state and from the service's request log.
 * Setup signs in, stores one large object and gets its cookie once for the whole run. init() then
 * clears faults, log and download folder before each test and data row, so request counts start at
 * zero. A test sets its fault first, then calls answerDialog(), builds the state and calls
 * downloadMedia(), which returns before the transfer ends. finished() is polled while the event
 * loop runs, and destroying the state stands for closing the view.
 */
#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QUuid>

#include <memory>

using namespace std::chrono_literals;

#include "features/dashboard/widgets/server_content/media/maximized/maximized_media_view_state.h"
#include "shared/widgets/save_dialog/save_dialog.h"
#include "support/service_fixture.h"
#include "support/test_clock.h"

namespace {

ServerMember member(const QString &id)
{
    return ServerMember{id, QStringLiteral("member ") + id, QStringLiteral("1234"), std::nullopt, false, DateTime::currentLocal()};
}

// A file that cannot be opened reads as "<missing>", so a comparison tells it apart from an empty
// file.
QByteArray read(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

// QVERIFY and QCOMPARE return only from the function they stand in, so a failed write is recorded
// but the calling test carries on.
void write(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QCOMPARE(file.write(bytes), bytes.size());
}

// Hidden entries are listed too, so a temporary file left beside the target shows up under
// whatever name it has. Sorting by name lets the result be compared with a literal list.
QStringList entries(const QString &folder)
{
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
}

} // namespace

// The Download button's transfer against the local CDN over TLS: the bytes, the one header it
// carries, what a refusal, a cut, a closed view or an unwritable folder leaves on disk, the
// 2 s result, and the proposed names.
class TestMaximizedMediaDownload : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanupTestCase();

    void proposedName_data();
    void proposedName();
    void downloadsTheBytesWithTheCookieAlone();
    void failureLeavesAnExistingFileAlone_data();
    void failureLeavesAnExistingFileAlone();
    void closingTheViewMidwayLeavesNothing();
    void unwritableFolderFailsWithoutARequest();
    void withoutAnyCookieTheRequestGoesBareAndFails();

private:
    std::unique_ptr<MaximizedMediaViewState> view(std::optional<QString> cookie);
    void answerDialog(const QString &path);
    // True after success and after failure alike, so each test checks downloadStatus() once this
    // holds.
    bool finished(MaximizedMediaViewState &state) const { return state.showDownloadResult(); }
    // The stored key has no leading slash while the logged request path has one:
    // "media/server/..." becomes "/media/server/...".
    QString objectPath() const { return u'/' + m_key; }

    ServiceFixture m_fixture;
    QString m_server;
    QString m_media;
    QString m_key;
    QString m_cookie;
    QByteArray m_bytes;
    // A member rather than a local of initTestCase(), because the stored object is served from a
    // file in this folder during the later tests.
    QTemporaryDir m_objects;
    QTemporaryDir m_downloads;
    // Counts how often the save dialog was asked for; a click that is ignored leaves it unchanged.
    int m_asked = 0;
};

void TestMaximizedMediaDownload::initTestCase()
{
    m_fixture.start();
    m_server = m_fixture.signInOwnerOf(QStringLiteral("Download Room"));
    const QString me = m_fixture.service().state().servers.byId(m_server)->creatorId;
    // A video of a believable size, kept on disk by the CDN as an uploaded object is.
    m_bytes.resize(24 * 1024 * 1024 + 123);
    // The fixed seed gives the same bytes on each run.
    QRandomGenerator generator(39);
    // The integer division gives 6291486 words, which cover 25165944 of the 25165947 bytes. The
    // last three keep what resize() left there; the comparisons take m_bytes itself as the
    // expected value, so they need no known content.
    generator.fillRange(reinterpret_cast<quint32 *>(m_bytes.data()), m_bytes.size() / 4);
    const QString file = m_objects.filePath(QStringLiteral("clip.mp4"));
    write(file, m_bytes);
    MediaRecord media;
    media.id = QUuid::createUuid().toString(QUuid::WithoutBraces);
    media.serverId = m_server;
    media.createdBy = me;
    media.title = QStringLiteral("Clip");
    media.contentType = QStringLiteral("video/mp4");
    media.mediaContext = QStringLiteral("server-video");
    media.status = MediaRecord::Status::Ready;
    media.fileSizeBytes = m_bytes.size();
    media.originalFilename = QStringLiteral("clip.mp4");
    media.s3Key = QStringLiteral("media/server/") + m_server + u'/' + media.id + QStringLiteral("/clip.mp4");
    // Copied out here because the record is moved from on the next line.
    m_key = media.s3Key;
    m_media = m_fixture.service().state().media.add(std::move(media)).id;
    m_fixture.service().state().blobs.putFile(m_key, file, m_bytes.size(), "video/mp4");

    DashboardRequests requests;
    // The cookie request has to finish before the header for this server is read. If the header is
    // still empty the check below fails the setup, and Qt Test then skips the tests.
    awaitTask(requests.getCloudfrontSignedCookieService.request(m_server));
    m_cookie = awaitTask(ApiClient::getCloudfrontCookiesHeader(m_server)).value_or(QString());
    QVERIFY(!m_cookie.isEmpty());
}

// Runs before each data row as well, so the 403 fault of one row is gone when the "cut" row
// starts.
void TestMaximizedMediaDownload::init()
{
    m_asked = 0;
    m_fixture.service().faults().clear();
    m_fixture.service().requestLog().clear();
    // An entry may be a folder, which QFile::remove() refuses, hence the recursive removal as
    // second choice.
    for (const QString &entry : entries(m_downloads.path()))
        QVERIFY(QFile::remove(m_downloads.filePath(entry)) || QDir(m_downloads.filePath(entry)).removeRecursively());
}

void TestMaximizedMediaDownload::cleanupTestCase()
{
    // The handler captures this test object, so it is taken away before the object is destroyed.
    SaveDialog::setHandler({});
}

// Fetches the item through the client's own service class, so the state starts from a record that
// went over the wire. The caller owns the state, and resetting the pointer closes the view. An
// empty optional means that no cookie header is handed over.
std::unique_ptr<MaximizedMediaViewState> TestMaximizedMediaDownload::view(std::optional<QString> cookie)
{
    GetSingleServerMediaService single{ApiRequestService()};
    MaximizedMediaViewInputs inputs;
    inputs.serverId = m_server;
    inputs.item = *awaitTask(single.request(m_media, m_server)).data.media;
    inputs.uploader = member(inputs.item.createdBy);
    inputs.mediaTab = ServerMediaTab::videos;
    inputs.mediaCookieHeader = std::move(cookie);
    inputs.currentUserId = inputs.item.createdBy;
    return std::make_unique<MaximizedMediaViewState>(inputs);
}

// Replaces the dialog by a coroutine that answers at once. A request with any title but the
// expected one is counted too, but gets no path.
void TestMaximizedMediaDownload::answerDialog(const QString &path)
{
    SaveDialog::setHandler([this, path](SaveDialogRequest request) -> QCoro::Task<std::optional<QString>> {
        ++m_asked;
        if (request.title != u"Download Media")
            co_return std::nullopt;
        co_return path;
    });
}

void TestMaximizedMediaDownload::proposedName_data()
{
    QTest::addColumn<QString>("display");
    QTest::addColumn<QString>("name");
    QTest::newRow("forbidden characters") << "a/b:c?.mp4" << "a_b_c_.mp4";
    // Neighbouring forbidden characters are not merged: each one becomes its own underscore.
    QTest::newRow("every forbidden one") << "\\/:*?\"<>|.mp4" << "_________.mp4";
    QTest::newRow("empty") << "" << "download";
    QTest::newRow("blank") << "   " << "download";
    // Two dots name the parent folder, so they cannot serve as a file name.
    QTest::newRow("only dots") << ".." << "download";
    // The hex escape ends at the dot, which is no hex digit. The line feed and the character 1
    // each become one underscore.
    QTest::newRow("control character") << "a\nb\x01.mp4" << "a_b_.mp4";
    QTest::newRow("trimmed") << "  clip.mp4 " << "clip.mp4";
}

void TestMaximizedMediaDownload::proposedName()
{
    QFETCH(QString, display);
    QTEST(proposedDownloadName(display), "name");
}

void TestMaximizedMediaDownload::downloadsTheBytesWithTheCookieAlone()
{
    // With the clock moved by hand, the steps of 1999 ms and 1 ms further down meet the edge of
    // the 2 s exactly, however slow the machine is.
    TestClock clock;
    const QString target = m_downloads.filePath(QStringLiteral("saved.mp4"));
    answerDialog(target);
    const auto state = view(m_cookie);
    QSignalSpy shown(state.get(), &MaximizedMediaViewState::downloadResultShown);
    QSignalSpy hidden(state.get(), &MaximizedMediaViewState::downloadResultHidden);
    QList<double> progress;
    connect(state.get(), &MaximizedMediaViewState::downloadProgressChanged, this,
            [&] { progress.append(state->downloadFraction()); });
    state->downloadMedia(nullptr);
    QTRY_VERIFY_WITH_TIMEOUT(finished(*state), 60000);
    QCOMPARE(DownloadNotificationStatus(state->downloadStatus()), DownloadNotificationStatus::complete);
    QCOMPARE(state->downloadFraction(), 1.0);
    QCOMPARE(state->downloadReceived(), m_bytes.size());
    QCOMPARE(state->downloadTotal(), m_bytes.size());
    QCOMPARE(shown.size(), 1);
    QVERIFY(read(target) == m_bytes);
    // With nothing else in the folder, the transfer has also cleaned up any temporary file it
    // used.
    QCOMPARE(entries(m_downloads.path()), QStringList{QStringLiteral("saved.mp4")});
    // Progress only rose.
    QVERIFY(progress.size() > 2);
    // is_sorted accepts equal neighbours, so the same fraction may be reported twice, but a step
    // back fails.
    QVERIFY(std::is_sorted(progress.begin(), progress.end()));

    const QList<LoggedRequest> cdn = m_fixture.service().requestLog().matching("GET", objectPath());
    QCOMPARE(cdn.size(), 1);
    QCOMPARE(QString::fromLatin1(cdn.first().header("cookie")), m_cookie);
    QVERIFY(!cdn.first().hasHeader("authorization"));

    // The result stays 2 s, during which a click does nothing.
    QVERIFY(state->isDownloading());
    // Had this click been accepted, the dialog handler would have run again and m_asked would be
    // 2.
    state->downloadMedia(nullptr);
    QCOMPARE(m_asked, 1);
    clock.advance(1999ms);
    QVERIFY(state->showDownloadResult());
    QCOMPARE(hidden.size(), 0);
    clock.advance(1ms);
    QCOMPARE(hidden.size(), 1);
    QVERIFY(!state->isDownloading());
    QVERIFY(!state->showDownloadResult());
}

// The rows fail at different points: 403 is a refusal in the status line, while the cut comes
// after 12582973 of the 25165947 bytes, when part of the body has been received.
void TestMaximizedMediaDownload::failureLeavesAnExistingFileAlone_data()
{
    QTest::addColumn<QString>("fault");
    QTest::newRow("403") << "403";
    QTest::newRow("cut at half") << "cut";
}

void TestMaximizedMediaDownload::failureLeavesAnExistingFileAlone()
{
    QFETCH(QString, fault);
    const QString target = m_downloads.filePath(QStringLiteral("kept.mp4"));
    // The user picked a file that exists already. Its old content has to survive until a complete
    // download can replace it.
    write(target, "the user's own file");
    if (fault == u"403")
        m_fixture.service().faults().failWith(objectPath(), 403, R"({"message":"Access denied."})");
    else
        m_fixture.service().faults().cutAfter(objectPath(), m_bytes.size() / 2);
    answerDialog(target);
    const auto state = view(m_cookie);
    state->downloadMedia(nullptr);
    QTRY_VERIFY_WITH_TIMEOUT(finished(*state), 60000);
    QCOMPARE(DownloadNotificationStatus(state->downloadStatus()), DownloadNotificationStatus::failed);
    QCOMPARE(read(target), QByteArray("the user's own file"));
    QCOMPARE(entries(m_downloads.path()), QStringList{QStringLiteral("kept.mp4")});
    // Exactly one GET: neither the refusal nor the cut is tried again.
    QCOMPARE(m_fixture.service().requestLog().count("GET", objectPath()), 1);
}

void TestMaximizedMediaDownload::closingTheViewMidwayLeavesNothing()
{
    const QString target = m_downloads.filePath(QStringLiteral("gone.mp4"));
    answerDialog(target);
    // The body comes 64 KiB at a time, so the view closes with only part of it received: served
    // as fast as it can go, all of it could arrive before the close.
    const QByteArray head = "HTTP/1.1 200 OK\r\ncontent-type: video/mp4\r\ncontent-length: " +
                            QByteArray::number(m_bytes.size()) + "\r\n\r\n";
    // 25165947 bytes in pieces of 65536 make 385 pieces, which at 20 ms apiece take about 7.7 s,
    // ample time to close in between.
    m_fixture.service().faults().answerRaw(objectPath(), head + m_bytes, 64 * 1024, std::chrono::milliseconds(20), true, 1);
    auto state = view(m_cookie);
    QPointer<MaximizedMediaViewState> watched(state.get());
    // The view closes on the turn of the event loop after the first bytes arrived.
    qint64 receivedWhenClosed = -1;
    connect(state.get(), &MaximizedMediaViewState::downloadProgressChanged, this, [&] {
        // receivedWhenClosed also works as a latch: -1 means nothing scheduled, 0 means the close
        // is scheduled, and a positive value is the byte count at the close. Without the step to
        // 0, each further progress signal would schedule another close.
        if (state->downloadReceived() > 0 && receivedWhenClosed < 0) {
            receivedWhenClosed = 0;
            // The state is emitting this signal right now, so deleting it here would destroy the
            // sender in the middle of its own emission. The zero timer runs after that call has
            // returned.
            QTimer::singleShot(0, this, [&] {
                receivedWhenClosed = state->downloadReceived();
                state.reset();
            });
        }
    });
    state->downloadMedia(nullptr);
    QTRY_VERIFY_WITH_TIMEOUT(!state, 60000);
    QVERIFY(receivedWhenClosed > 0 && receivedWhenClosed < m_bytes.size());
    // The temporary file goes once the aborted transfer has ended.
    QTRY_COMPARE(entries(m_downloads.path()), QStringList());
    QVERIFY(!watched);
}

void TestMaximizedMediaDownload::unwritableFolderFailsWithoutARequest()
{
    // A folder below a plain file cannot be made, whoever runs the test.
    const QString blocker = m_downloads.filePath(QStringLiteral("file"));
    // A plain file stands where the path needs a folder, so "file/inside" cannot be created even
    // with administrator rights.
    write(blocker, "x");
    answerDialog(blocker + QStringLiteral("/inside/clip.mp4"));
    const auto state = view(m_cookie);
    state->downloadMedia(nullptr);
    QTRY_VERIFY(finished(*state));
    QCOMPARE(DownloadNotificationStatus(state->downloadStatus()), DownloadNotificationStatus::failed);
    // The target is tried before the network, so the failure costs no request.
    QCOMPARE(m_fixture.service().requestLog().count("GET", objectPath()), 0);
    QCOMPARE(entries(m_downloads.path()), QStringList{QStringLiteral("file")});
}

void TestMaximizedMediaDownload::withoutAnyCookieTheRequestGoesBareAndFails()
{
    // Another server, whose cookie the jar never got.
    const QString other = m_fixture.service().state().servers.byId(m_server)->id + QStringLiteral("-none");
    GetSingleServerMediaService single{ApiRequestService()};
    MaximizedMediaViewInputs inputs;
    inputs.serverId = other;
    // The item is still fetched under the real server, since the invented id has none. Only the
    // state is given the id without a cookie, and mediaCookieHeader stays unset.
    inputs.item = *awaitTask(single.request(m_media, m_server)).data.media;
    inputs.mediaTab = ServerMediaTab::videos;
    const QString target = m_downloads.filePath(QStringLiteral("bare.mp4"));
    answerDialog(target);
    MaximizedMediaViewState state(inputs);
    state.downloadMedia(nullptr);
    QTRY_VERIFY_WITH_TIMEOUT(finished(state), 60000);
    QCOMPARE(DownloadNotificationStatus(state.downloadStatus()), DownloadNotificationStatus::failed);
    const QList<LoggedRequest> cdn = m_fixture.service().requestLog().matching("GET", objectPath());
    // Unlike the unwritable folder, a missing cookie does not stop the request: it is sent once
    // without credentials, and the download then ends as failed.
    QCOMPARE(cdn.size(), 1);
    QVERIFY(!cdn.first().hasHeader("cookie"));
    QVERIFY(!cdn.first().hasHeader("authorization"));
    QCOMPARE(entries(m_downloads.path()), QStringList());
}

// The Q_OBJECT class is defined in this .cpp, so its moc output has to be included after it.
QTEST_MAIN(TestMaximizedMediaDownload)
#include "tst_maximized_media_download.moc"
