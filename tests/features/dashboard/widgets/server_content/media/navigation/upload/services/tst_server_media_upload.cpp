/*
 * Runs whole upload attempts against the local service and checks the request log, the signals of
 * the form and the number of storage refreshes. A good attempt reserves the media, refreshes
 * storage, posts the file, verifies it and refreshes again; a failed one may withdraw its
 * reservation instead. Further tests call the parts of the storage upload directly: rate sampling,
 * the file name header, the address check and the reading of raw replies from a canned listener.
 * The service and its sign-in are shared by the tests, so init() clears faults, log and counters,
 * and cleanup() waits for refreshes still running.
 */
#include <QFile>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

#include "features/dashboard/services/dashboard/dashboard_services.h"
#include "features/dashboard/widgets/server_content/media/navigation/upload/services/server_media_upload.h"
#include "shared/utils/transfer_rate_sampler.h"
#include "shared/services/http/http_error.h"
#include "shared/utils/unhandled_task.h"
#include "support/scratch_files.h"
#include "support/service_fixture.h"
#include "support/storage_form.h"

using namespace std::chrono_literals;

namespace {
// Runs detached from its caller, so the server id is taken by value and the counter behind the
// pointer must outlive the request. The counter is a member of the test object for that reason.
QCoro::Task<void> refreshStorage(QString serverId, int *finished)
{
    try {
        co_await GetServerStorageService(ApiRequestService()).request(serverId);
    } catch (...) {
    }
    // Reached after a failed request too, since the exception is swallowed above. Otherwise
    // cleanup() would wait in vain for a refresh that ended in an error.
    ++*finished;
}
} // namespace

// One upload attempt against the local service: what goes over the wire and in which order,
// what the form is told, and what the clean-up sends once the attempt failed or the form went.
class TestServerMediaUpload : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();

    void goodUploadWireOrder();
    void failureNoticeAndCleanUp_data();
    void failureNoticeAndCleanUp();
    void closingDuringTransferAbortsAndWithdraws();
    void unreadableVerifyReplyCountsAsVerified();
    void unreadableFileSendsNothing();

    void rateSampling();
    void fileNameDisposition_data();
    void fileNameDisposition();
    void uploadAddress_data();
    void uploadAddress();
    void storageReplyIsRead_data();
    void storageReplyIsRead();

private:
    QString writeFile(const QString &name, qsizetype bytes);
    // Runs one attempt to its end; each storage refresh sends the storage GET.
    void run(UploadTransfer *form, const QString &filePath, const QString &fileName);
    QStringList wire();
    QString mediaPath() const { return QStringLiteral("/secure/servers/") + m_serverId + QStringLiteral("/media"); }
    QString storagePath() const { return QStringLiteral("/secure/servers/") + m_serverId + QStringLiteral("/storage"); }

    ServiceFixture m_fixture;
    QTemporaryDir m_files;
    QString m_serverId;
    // Counts the calls of onStorageChanged, while the next two count the requests started and
    // ended for them. They are separate because one test counts calls without sending anything,
    // and cleanup() compares only what was really sent.
    int m_refreshes = 0;
    int m_refreshesSent = 0;
    int m_refreshesFinished = 0;
};

void TestServerMediaUpload::initTestCase()
{
    m_fixture.start();
    m_serverId = m_fixture.signInOwnerOf(QStringLiteral("Alder Hall"));
}

void TestServerMediaUpload::init()
{
    m_fixture.service().faults().clear();
    m_fixture.service().requestLog().clear();
    m_refreshes = 0;
    m_refreshesSent = 0;
    m_refreshesFinished = 0;
}

// No refresh outlives its test: one still waiting for its reply would end with the process.
void TestServerMediaUpload::cleanup()
{
    QTRY_COMPARE(m_refreshesFinished, m_refreshesSent);
}

QString TestServerMediaUpload::writeFile(const QString &name, qsizetype bytes)
{
    return writeFilledFile(m_files, name, bytes);
}

void TestServerMediaUpload::run(UploadTransfer *form, const QString &filePath, const QString &fileName)
{
    // The description is left empty, and the closing braces leave the callback unset until it is
    // assigned below.
    ServerMediaUploadInput input{m_serverId, QStringLiteral("Evening walk"), QString(), filePath, fileName, {}};
    const QString serverId = m_serverId;
    input.onStorageChanged = [this, serverId] {
        ++m_refreshes;
        ++m_refreshesSent;
        UnhandledTask::start(refreshStorage(serverId, &m_refreshesFinished));
        // The refresh is not awaited, so it races the upload that follows to the service (on
        // another connection). The wire the tests check has it first: wait until it is there.
        const qsizetype sent = m_refreshesSent;
        // The first call waits for one GET in the log, the second for two. On a timeout QVERIFY
        // leaves only this lambda, so the attempt itself still runs to its end.
        QVERIFY(QTest::qWaitFor([&] { return m_fixture.service().requestLog().count("GET", storagePath()) >= sent; }, 30000));
    };
    awaitTask(uploadServerMedia(form, std::move(input)));
}

// Method and path of every request, storage-upload bodies left out.
QStringList TestServerMediaUpload::wire()
{
    QStringList lines;
    // Keeps what follows the last server id, so /secure/servers/<id>/media becomes /media. A path
    // without the id, such as /upload, stays whole.
    for (const LoggedRequest &entry : m_fixture.service().requestLog().entries())
        lines.append(QString::fromLatin1(entry.method) + u' ' + entry.path.section(m_serverId, -1));
    listRefreshBeforeTransfer(lines);
    return lines;
}

void TestServerMediaUpload::goodUploadWireOrder()
{
    const QString path = writeFile(QStringLiteral("walk.mp4"), 300000);
    UploadTransfer form;
    QSignalSpy uploaded(&form, &UploadTransfer::uploaded);
    QSignalSpy errors(&form, &UploadTransfer::errorReported);
    double lastProgress = 0;
    bool monotonic = true;
    connect(&form, &UploadTransfer::progressChanged, this, [&] {
        // The form is back at progress 0 when the attempt is over. Counting that reset would break
        // the rising order and overwrite the final 1.0, so changes outside the transfer are
        // skipped.
        if (!form.isTransferring())
            return;
        monotonic = monotonic && form.uploadProgress() >= lastProgress;
        lastProgress = form.uploadProgress();
    });
    run(&form, path, QStringLiteral("walk.mp4"));
    QTRY_COMPARE(m_fixture.service().requestLog().count("GET", storagePath()), 2);

    QCOMPARE(errors.count(), 0);
    QCOMPARE(uploaded.count(), 1);
    QCOMPARE(uploaded.at(0).at(0).toString(), QStringLiteral("server-video"));
    // The id is chosen by the service and reaches the test only through this signal; the expected
    // verify path is built from it.
    const QString mediaId = uploaded.at(0).at(1).toString();
    QCOMPARE(wire(), (QStringList{QStringLiteral("POST /media"), QStringLiteral("GET /storage"), QStringLiteral("POST /upload"),
                                  QStringLiteral("POST /media/") + mediaId + QStringLiteral("/verify-upload"),
                                  QStringLiteral("GET /storage")}));
    QVERIFY(monotonic);
    QCOMPARE(lastProgress, 1.0);
    QVERIFY(!form.isUploading());
    QCOMPARE(form.uploadProgress(), 0.0);

    const QList<LoggedRequest> &log = m_fixture.service().requestLog().entries();
    // Compared byte for byte, so the order of the keys matters as well. The context and content
    // type follow from the .mp4 ending, and the size is the 300000 bytes written above.
    QCOMPARE(log.at(0).body, QByteArray(R"({"title":"Evening walk","description":"","media_context":"server-video",)"
                                        R"("content_type":"video/mp4","original_filename":"walk.mp4","file_size":300000})"));
    QList<FormPart> parts;
    const LoggedRequest *storage = findStoragePost(log);
    QVERIFY(storage);
    verifyStorageForm(*storage, "video/mp4", parts);
    // A failed check inside the helper returns from the helper alone. Stopping here keeps
    // parts.last() from being called on a list that may be empty.
    if (QTest::currentTestFailed())
        return;
    QCOMPARE(parts.last().fileName, std::optional<QString>(QStringLiteral("walk.mp4")));
    QCOMPARE(parts.last().data.size(), 300000);
}

void TestServerMediaUpload::failureNoticeAndCleanUp_data()
{
    // The value "media" is replaced by the server's media path in the test; other values are used
    // as they stand. An empty notice means that one error is expected but its text is not
    // compared. The last column lists what follows the initial POST /media.
    QTest::addColumn<QString>("faultPath");
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<QString>("notice");
    QTest::addColumn<QStringList>("wireAfterReserve");

    // Even a 200 from the storage counts as a failed upload, so the reservation is cancelled and
    // storage refreshed a second time.
    QTest::newRow("storage answers 200")
        << QStringLiteral("/upload") << 200 << QByteArray() << QStringLiteral("Exception: Upload to S3 failed: HTTP 200")
        << QStringList{QStringLiteral("GET /storage"), QStringLiteral("POST /upload"), QStringLiteral("POST cancel"),
                       QStringLiteral("GET /storage")};
    // The XML body must not reach the user: the notice is the general one.
    QTest::newRow("storage refuses with XML")
        << QStringLiteral("/upload") << 403 << QByteArray("<Error><Code>AccessDenied</Code></Error>")
        << QStringLiteral("An unexpected error occurred.")
        << QStringList{QStringLiteral("GET /storage"), QStringLiteral("POST /upload"), QStringLiteral("POST cancel"),
                       QStringLiteral("GET /storage")};
    // The reservation itself is refused, so there is nothing to cancel. Storage is still refreshed
    // after a 409, unlike after the 400 in the next row.
    QTest::newRow("storage full") << QStringLiteral("media") << 409 << QByteArray(R"({"message":"Storage full"})")
                                  << QStringLiteral("Storage full") << QStringList{QStringLiteral("GET /storage")};
    QTest::newRow("bad request") << QStringLiteral("media") << 400 << QByteArray(R"({"message":"Bad title"})")
                                 << QStringLiteral("Bad title") << QStringList{};
    // The reply lacks the upload data, yet it names an id, and that is enough for the reservation
    // to be cancelled.
    QTest::newRow("unreadable reply naming its id")
        << QStringLiteral("media") << 200 << QByteArray(R"({"media_id":"m-1"})") << QString()
        << QStringList{QStringLiteral("POST cancel"), QStringLiteral("GET /storage")};
    // The reservation succeeds and storage is refreshed for it, then the address is turned down
    // before any POST /upload. The cancel and the second refresh undo the reservation.
    QTest::newRow("upload address not https")
        << QStringLiteral("media") << 200
        << QByteArray(R"({"message":"ok","media_id":"m-2","presigned_s3_url_data":{"url":"ftp://example.test/upload","fields":{}}})")
        << QStringLiteral("An unexpected error occurred.")
        << QStringList{QStringLiteral("GET /storage"), QStringLiteral("POST cancel"), QStringLiteral("GET /storage")};
}

void TestServerMediaUpload::failureNoticeAndCleanUp()
{
    QFETCH(QString, faultPath);
    QFETCH(int, status);
    QFETCH(QByteArray, body);
    QFETCH(QString, notice);
    QFETCH(QStringList, wireAfterReserve);
    const QString path = faultPath == QLatin1String("media") ? mediaPath() : faultPath;
    m_fixture.service().faults().add(FaultRule{"POST", path, FaultRule::Match::Exact, FaultRule::Action::Status, 0ms, status, body, 1});

    const QString file = writeFile(QStringLiteral("song.mp3"), 4096);
    UploadTransfer form;
    QSignalSpy uploaded(&form, &UploadTransfer::uploaded);
    QSignalSpy errors(&form, &UploadTransfer::errorReported);
    run(&form, file, QStringLiteral("song.mp3"));
    // The expected number of refreshes comes from the wire list itself: 2 when the storage refuses
    // the file, 1 when storage is full, 0 for a bad request.
    const int refreshes = int(wireAfterReserve.count(QStringLiteral("GET /storage")));
    QTRY_COMPARE(m_refreshes, refreshes);
    QTRY_COMPARE(m_fixture.service().requestLog().count("GET", storagePath()), refreshes);

    QCOMPARE(uploaded.count(), 0);
    QCOMPARE(errors.count(), 1);
    if (!notice.isEmpty())
        QCOMPARE(errors.at(0).at(0).toString(), notice);
    QStringList seen = wire();
    QCOMPARE(seen.takeFirst(), QStringLiteral("POST /media"));
    // A cancel path carries the media id, which differs from run to run. Such lines are shortened
    // to the fixed text used in the rows.
    for (QString &line : seen) {
        if (line.endsWith(QLatin1String("/cancel-upload")))
            line = QStringLiteral("POST cancel");
    }
    QCOMPARE(seen, wireAfterReserve);
    QVERIFY(!form.isUploading());
    QVERIFY(!form.isTransferring());
}

void TestServerMediaUpload::closingDuringTransferAbortsAndWithdraws()
{
    m_fixture.service().faults().hold(QStringLiteral("/upload"), 1);
    const QString file = writeFile(QStringLiteral("photo.png"), 200000);
    auto form = std::make_unique<UploadTransfer>();
    QSignalSpy errors(form.get(), &UploadTransfer::errorReported);
    bool ended = false;
    ServerMediaUploadInput input{m_serverId, QStringLiteral("t"), QString(), file, QStringLiteral("photo.png"), {}};
    // Only counts and sends no GET, so the wire below holds three requests: the reservation, the
    // transfer and the cancel.
    input.onStorageChanged = [this] { ++m_refreshes; };
    // The coroutine reads its captures from the lambda object, so the lambda needs a name that
    // lives on while the task runs.
    const auto attempt = [&]() -> QCoro::Task<void> {
        co_await uploadServerMedia(form.get(), std::move(input));
        ended = true;
    };
    QCoro::Task<void> running = attempt();
    // A held answer shows that the upload request has reached the service and the attempt is
    // waiting for its reply.
    QTRY_COMPARE(m_fixture.service().heldAnswers(), 1);
    QVERIFY(form->isTransferring());
    // Destroying the form is the closing. The attempt must end while the storage answer is still
    // held, which proves that it was aborted and did not simply finish.
    form.reset();
    QTRY_VERIFY(ended);
    // One call came after the reservation, the other after it was withdrawn.
    QTRY_COMPARE(m_refreshes, 2);
    m_fixture.service().releaseHeldAnswers();

    QCOMPARE(errors.count(), 0);
    QStringList seen = wire();
    QCOMPARE(seen.size(), 3);
    QVERIFY(seen.at(2).endsWith(QLatin1String("/cancel-upload")));
}

void TestServerMediaUpload::unreadableVerifyReplyCountsAsVerified()
{
    // The media id is not known beforehand: the first request below the media path is the verify.
    m_fixture.service().faults().add(FaultRule{"POST", mediaPath() + u'/', FaultRule::Match::Prefix, FaultRule::Action::Status, 0ms,
                                               200, QByteArray(R"({"status":"done"})"), 1});
    const QString file = writeFile(QStringLiteral("track.wav"), 2048);
    UploadTransfer form;
    QSignalSpy uploaded(&form, &UploadTransfer::uploaded);
    QSignalSpy errors(&form, &UploadTransfer::errorReported);
    run(&form, file, QStringLiteral("track.wav"));
    // Two refreshes, as in a good upload: a 200 whose body cannot be understood is no reason to
    // report an error or to cancel the finished file.
    QTRY_COMPARE(m_fixture.service().requestLog().count("GET", storagePath()), 2);
    QCOMPARE(errors.count(), 0);
    QCOMPARE(uploaded.count(), 1);
    for (const QString &line : wire())
        QVERIFY(!line.endsWith(QLatin1String("/cancel-upload")));
}

void TestServerMediaUpload::unreadableFileSendsNothing()
{
    // One name is a directory, which exists but cannot be read as a file, and the other does not
    // exist. Both must be noticed before the reservation, so the log stays empty and no refresh is
    // asked for.
    QVERIFY(QDir(m_files.path()).mkpath(QStringLiteral("folder.mp4")));
    for (const QString &name : {QStringLiteral("folder.mp4"), QStringLiteral("gone.mp4")}) {
        UploadTransfer form;
        QSignalSpy errors(&form, &UploadTransfer::errorReported);
        run(&form, m_files.filePath(name), name);
        QCOMPARE(errors.count(), 1);
        QCOMPARE(errors.at(0).at(0).toString(), QStringLiteral("An unexpected error occurred."));
        QVERIFY(!form.isUploading());
    }
    QVERIFY(m_fixture.service().requestLog().entries().isEmpty());
    QCOMPARE(m_refreshes, 0);
}

void TestServerMediaUpload::rateSampling()
{
    // 1000 bytes every 100 ms: the rate appears at 300 ms and is renewed at 600 ms only.
    TransferRateSampler sampler(0ms);
    const QList<double> expected{0, 0, 10000.0, 10000.0, 10000.0, 10000.0};
    QList<double> seen;
    // The last step adds 3000 bytes, so 9000 are reached at 600 ms. The renewed rate covers only
    // the time since 300 ms: (9000 - 3000) / 0.3 = 20000 bytes a second, where an average from the
    // start would give 15000.
    for (int step = 1; step <= 6; ++step)
        seen.append(sampler.onProgress(std::chrono::milliseconds(step * 100), step * 1000 + (step == 6 ? 3000 : 0)));
    QCOMPARE(seen.mid(0, 5), expected.mid(0, 5));
    QCOMPARE(seen.at(5), (9000.0 - 3000.0) / 0.3);
}

void TestServerMediaUpload::fileNameDisposition_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("disposition");
    QTest::newRow("plain") << QStringLiteral("a.mp4") << QByteArray(R"(form-data; name="file"; filename="a.mp4")");
    // A quote and a backslash each get a backslash in front, so neither ends the quoted name
    // early.
    QTest::newRow("quote and backslash") << QStringLiteral("a\"b\\c.mp4")
                                         << QByteArray(R"(form-data; name="file"; filename="a\"b\\c.mp4")");
    // Line breaks are dropped, which keeps the rest of the name from becoming a header line of its
    // own.
    QTest::newRow("line breaks") << QStringLiteral("a\r\nContent-Type: x.mp4")
                                 << QByteArray(R"(form-data; name="file"; filename="aContent-Type: x.mp4")");
    // The name is sent twice: as raw UTF-8 in filename and percent-encoded in filename*, where é
    // becomes %C3%A9. Plain ASCII names get the first form only.
    QTest::newRow("non-ASCII") << QStringLiteral("café.mp3")
                               << QByteArray("form-data; name=\"file\"; filename=\"caf\xc3\xa9.mp3\"; filename*=UTF-8''caf%C3%A9.mp3");
}

void TestServerMediaUpload::fileNameDisposition()
{
    QFETCH(QString, name);
    QFETCH(QByteArray, disposition);
    QCOMPARE(StorageUpload::fileDisposition(name), disposition);
}

void TestServerMediaUpload::uploadAddress_data()
{
    QTest::addColumn<QString>("url");
    QTest::addColumn<bool>("accepted");
    QTest::newRow("https") << QStringLiteral("https://storage.example.test/bucket") << true;
    // Plain http is accepted for the loopback address and localhost, which the local service
    // needs; the remote host further down must use https.
    QTest::newRow("http loopback") << QStringLiteral("http://127.0.0.1:9000/upload") << true;
    QTest::newRow("http localhost") << QStringLiteral("http://localhost:9000/upload") << true;
    QTest::newRow("http remote") << QStringLiteral("http://storage.example.test/bucket") << false;
    QTest::newRow("relative") << QStringLiteral("/upload") << false;
    QTest::newRow("file") << QStringLiteral("file:///etc/passwd") << false;
    QTest::newRow("empty") << QString() << false;
}

void TestServerMediaUpload::uploadAddress()
{
    QFETCH(QString, url);
    QFETCH(bool, accepted);
    QCOMPARE(StorageUpload::isAcceptedUrl(QUrl(url)), accepted);
}

namespace {
// A plain loopback listener that answers one storage POST with fixed bytes, after the request's
// head or after the whole body its Content-Length announced, and closes when told to.
class CannedStorage : public QObject
{
public:
    CannedStorage(QByteArray reply, bool afterHead, bool close)
        : m_reply(std::move(reply)), m_afterHead(afterHead), m_close(close)
    {
        // No port is given, so the system picks a free one and url() reads it back.
        m_server.listen(QHostAddress::LocalHost);
        connect(&m_server, &QTcpServer::newConnection, this, [this] {
            QTcpSocket *socket = m_server.nextPendingConnection();
            connect(socket, &QTcpSocket::readyRead, this, [this, socket] { read(socket); });
        });
    }
    QString url() const { return QStringLiteral("http://127.0.0.1:%1/upload").arg(m_server.serverPort()); }
    const QByteArray &received() const { return m_received; }
    qint64 announced() const { return m_announced; }

private:
    // Data arrives in pieces of any size, so everything is collected and the head is searched
    // again on each call. Bytes that come after the answer are still recorded, but the reply is
    // written once.
    void read(QTcpSocket *socket)
    {
        m_received.append(socket->readAll());
        const qsizetype headEnd = m_received.indexOf("\r\n\r\n");
        if (m_answered || headEnd < 0)
            return;
        for (const QByteArray &line : m_received.left(headEnd).split('\n')) {
            // The name and its colon are 15 characters, and trimmed() also removes the carriage
            // return that splitting at the line feed leaves behind.
            if (line.toLower().startsWith("content-length:"))
                m_announced = line.mid(15).trimmed().toLongLong();
        }
        // The 4 is the blank line that ends the head. With headEnd at 200 and 1000 bytes
        // announced, the answer waits until 1204 bytes are in.
        if (!m_afterHead && m_received.size() - headEnd - 4 < m_announced)
            return;
        m_answered = true;
        socket->write(m_reply);
        // Closes only after the pending reply has been written out.
        if (m_close)
            socket->disconnectFromHost();
    }

    QTcpServer m_server;
    QByteArray m_reply;
    bool m_afterHead;
    bool m_close;
    QByteArray m_received;
    // Stays -1 when the request head names no length.
    qint64 m_announced = -1;
    bool m_answered = false;
};
} // namespace

void TestServerMediaUpload::storageReplyIsRead_data()
{
    QTest::addColumn<QByteArray>("reply");
    QTest::addColumn<bool>("afterHead");
    QTest::addColumn<bool>("close");
    QTest::addColumn<int>("status");     // -1: stored; 0: no usable reply
    QTest::addColumn<QString>("message");

    // The interim 100 has to be skipped; the 201 behind it is the real answer and counts as
    // stored.
    QTest::newRow("continue, then created") << QByteArray("HTTP/1.1 100 Continue\r\n\r\nHTTP/1.1 201 Created\r\nContent-Length: 0\r\n\r\n")
                                           << false << false << -1 << QString();
    // There is neither a length nor a close here, so the reader must know that a 204 has no body,
    // or it would wait on.
    QTest::newRow("no content, connection kept") << QByteArray("HTTP/1.1 204 No Content\r\nServer: s\r\n\r\n") << false << false
                                                 << -1 << QString();
    // The chunks hold 6 and 14 bytes (hex e), the second with an extension after the semicolon.
    // Joined they read {"message":"Denied"}, so the message is found only if the chunks are put
    // together.
    QTest::newRow("chunked refusal with a message")
        << QByteArray("HTTP/1.1 403 Forbidden\r\nContent-Type: application/json\r\nTransfer-Encoding: chunked\r\n\r\n"
                      "6\r\n{\"mess\r\ne;x=y\r\nage\":\"Denied\"}\r\n0\r\n\r\n")
        << false << false << 403 << QStringLiteral("Denied");
    // Without a length the body lasts until the connection closes. The 200 is then reported as a
    // status error, not as a success.
    QTest::newRow("200 read until the close") << QByteArray("HTTP/1.1 200 OK\r\n\r\nstored") << false << true << 200 << QString();
    QTest::newRow("refused before the body is in") << QByteArray("HTTP/1.1 400 Bad Request\r\nContent-Length: 3\r\n\r\nbad")
                                                   << true << false << 400 << QString();
    QTest::newRow("closed without a reply") << QByteArray() << false << true << 0 << QString();
    QTest::newRow("not HTTP") << QByteArray("SSH-2.0-x\r\n\r\n") << false << true << 0 << QString();
}

void TestServerMediaUpload::storageReplyIsRead()
{
    QFETCH(QByteArray, reply);
    QFETCH(bool, afterHead);
    QFETCH(bool, close);
    QFETCH(int, status);
    QFETCH(QString, message);
    CannedStorage storage(reply, afterHead, close);
    // Larger than what waits in the socket at once, so the early refusal comes mid-body.
    const qsizetype fileBytes = afterHead ? 48 * 1024 * 1024 : 3 * 256 * 1024 + 17;
    const QString file = writeFile(QStringLiteral("clip.mp4"), fileBytes);
    StorageUploadRequest request{storage.url(), {{QStringLiteral("key"), QStringLiteral("a/b")}}, file, QStringLiteral("clip.mp4"), "video/mp4"};
    qint64 lastSent = -1;
    qint64 lastTotal = -1;
    bool monotonic = true;
    // Refers to locals of this test, which is sound because awaitTask() returns only once the
    // upload is over.
    StorageUpload::Progress progress = [&](qint64 sent, qint64 total) {
        monotonic = monotonic && sent >= lastSent;
        lastSent = sent;
        lastTotal = total;
    };
    int seenStatus = -1;
    QString seenMessage;
    // Each outcome maps to one number: no exception leaves -1, an HttpError gives its status code,
    // and a StorageStatusError stands for 200, the one row that raises it.
    try {
        awaitTask(StorageUpload::post(std::move(request), nullptr, std::move(progress)));
    } catch (const HttpError &error) {
        seenStatus = error.statusCode();
        seenMessage = error.replyMessage().value_or(QString());
        // The connection kind and status 0 must go together: a reply that was read, even a
        // refusal, is not a connection error.
        QCOMPARE(error.kind() == HttpError::Kind::Connection, status == 0);
    } catch (const StorageStatusError &) {
        seenStatus = 200;
    }
    QCOMPARE(seenStatus, status);
    QCOMPARE(seenMessage, message);
    QVERIFY(monotonic);
    // After an early refusal the body may have been cut short, so the checks for completeness
    // below do not apply.
    if (afterHead)
        return;
    // Whatever the answer, the whole body went as announced: the form, then the file, then the end.
    const qsizetype headEnd = storage.received().indexOf("\r\n\r\n");
    const QByteArray body = storage.received().mid(headEnd + 4);
    QCOMPARE(qint64(body.size()), storage.announced());
    // Progress counts the whole multipart body with its form fields and boundaries, so the total
    // is the announced length and larger than the file.
    QCOMPARE(lastSent, storage.announced());
    QCOMPARE(lastTotal, storage.announced());
    QByteArray contentType;
    for (const QByteArray &line : storage.received().left(headEnd).split('\n')) {
        if (line.toLower().startsWith("content-type:"))
            contentType = line.mid(13).trimmed();
    }
    // The boundary stands in the Content-Type header, so that header is needed to split the body.
    // The form field comes first and the file last.
    const auto parts = parseMultipart(contentType, body);
    QVERIFY(parts);
    QCOMPARE(parts->size(), 2);
    QCOMPARE(parts->at(0).data, QByteArray("a/b"));
    QFile sent(file);
    QVERIFY(sent.open(QIODevice::ReadOnly));
    QVERIFY(parts->at(1).data == sent.readAll());
}

// Sockets and timers need an event loop but no window, so a core application is enough.
QTEST_GUILESS_MAIN(TestServerMediaUpload)
#include "tst_server_media_upload.moc"
