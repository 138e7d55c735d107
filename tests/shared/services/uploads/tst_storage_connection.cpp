#include "shared/services/http/http_error.h"
#include "shared/services/uploads/storage_connection.h"
#include "shared/services/uploads/storage_upload.h"
#include "support/service_fixture.h"

#include <QTest>

using namespace std::chrono_literals;

// Answers to the storage POST that no store would give, written raw by the local service: each
// ends the upload with an error instead of keeping it, and a core, busy.
class TestStorageConnection : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanupTestCase();

    void hostileAnswersEndTheUpload_data();
    void hostileAnswersEndTheUpload();
    void readsABodyOfTinyChunksWhole();

private:
    // The upload's outcome: the error's kind and status, or none when it was stored.
    struct Outcome
    {
        std::optional<HttpError::Kind> kind;
        int status = 0;
        QByteArray body;
    };
    Outcome upload();

    ServiceFixture m_fixture;
};

void TestStorageConnection::initTestCase()
{
    m_fixture.start();
    // The time-outs a test can wait for; the drips below are far slower or never end.
    StorageConnection::setAnswerTimeoutForTests(3000ms);
}

void TestStorageConnection::init()
{
    m_fixture.service().faults().clear();
}

void TestStorageConnection::cleanupTestCase()
{
    StorageConnection::setAnswerTimeoutForTests(StorageConnection::defaultAnswerTimeout);
}

TestStorageConnection::Outcome TestStorageConnection::upload()
{
    const QString url = QStringLiteral("https://%1/upload").arg(m_fixture.service().state().storageHost);
    StorageUploadRequest request{url, {{QStringLiteral("key"), QStringLiteral("a/b")}}, QString(),
                                 QStringLiteral("avatar.png"), "image/png", QByteArray(4096, 'p')};
    try {
        awaitTask(StorageUpload::post(std::move(request), nullptr, {}));
    } catch (const HttpError &error) {
        return {error.kind(), error.statusCode(), error.response() ? error.response()->body : QByteArray()};
    } catch (const StorageStatusError &) {
        return {HttpError::Kind::Other, 200, {}};
    }
    return {};
}

void TestStorageConnection::hostileAnswersEndTheUpload_data()
{
    QTest::addColumn<QByteArray>("raw");
    QTest::addColumn<int>("dripBytes");      // 0: written at once
    QTest::addColumn<int>("dripIntervalMs");
    QTest::addColumn<bool>("closeAfter");
    QTest::addColumn<int>("kind");           // HttpError::Kind, -1: stored

    const int connection = int(HttpError::Kind::Connection);
    const int timeout = int(HttpError::Kind::Timeout);
    const QByteArray chunked = "HTTP/1.1 201 Created\r\nTransfer-Encoding: chunked\r\n\r\n";
    QTest::newRow("created") << QByteArray("HTTP/1.1 201 Created\r\nContent-Length: 0\r\n\r\n") << 0 << 0 << false << -1;
    QTest::newRow("a flood of 100 Continue") << QByteArray("HTTP/1.1 100 Continue\r\n\r\n").repeated(20000) << 0 << 0
                                             << false << connection;
    QTest::newRow("silent server") << QByteArray() << 0 << 0 << false << timeout;
    QTest::newRow("head without its ending CRLF") << QByteArray("HTTP/1.1 201 Created\r\nContent-Length: 0\r\n") << 0
                                                  << 0 << false << timeout;
    // A line every 100 ms keeps the connection busy, but the head never ends.
    QTest::newRow("head that never ends") << QByteArray("HTTP/1.1 201 Created\r\n") + QByteArray("X-Drip: 1\r\n").repeated(2000)
                                          << 11 << 100 << false << timeout;
    QTest::newRow("close-delimited trickle") << QByteArray("HTTP/1.1 403 Forbidden\r\n\r\nslow") << 1 << 60000 << true
                                             << timeout;
    QTest::newRow("chunk size with a base prefix") << chunked + "0x3\r\nabc\r\n0\r\n\r\n" << 0 << 0 << false << connection;
    QTest::newRow("length with a sign") << QByteArray("HTTP/1.1 201 Created\r\nContent-Length: +3\r\n\r\nabc") << 0 << 0
                                        << false << connection;
    QTest::newRow("chunk data not ended by CRLF") << chunked + "3\r\nabcXY0\r\n\r\n" << 0 << 0 << false << connection;
    QTest::newRow("two different lengths")
        << QByteArray("HTTP/1.1 201 Created\r\nContent-Length: 0\r\nContent-Length: 5\r\n\r\nabcde") << 0 << 0 << false
        << connection;
}

void TestStorageConnection::hostileAnswersEndTheUpload()
{
    QFETCH(QByteArray, raw);
    QFETCH(int, dripBytes);
    QFETCH(int, dripIntervalMs);
    QFETCH(bool, closeAfter);
    QFETCH(int, kind);
    m_fixture.service().faults().answerRaw(QStringLiteral("/upload"), raw, dripBytes,
                                          std::chrono::milliseconds(dripIntervalMs), closeAfter, 1);
    const Outcome outcome = upload();
    QCOMPARE(outcome.kind ? int(*outcome.kind) : -1, kind);
}

void TestStorageConnection::readsABodyOfTinyChunksWhole()
{
    // A refusal whose three-megabyte body comes as one-byte chunks is read whole.
    QByteArray body(3 * 1024 * 1024, Qt::Uninitialized);
    for (qsizetype i = 0; i < body.size(); ++i)
        body[i] = char('a' + i % 26);
    QByteArray raw = "HTTP/1.1 403 Forbidden\r\nTransfer-Encoding: chunked\r\n\r\n";
    raw.reserve(raw.size() + body.size() * 6 + 5);
    for (const char byte : std::as_const(body))
        raw += "1\r\n" + QByteArray(1, byte) + "\r\n";
    raw += "0\r\n\r\n";
    m_fixture.service().faults().answerRaw(QStringLiteral("/upload"), raw, 0, {}, true, 1);
    const Outcome outcome = upload();
    QVERIFY(outcome.kind == HttpError::Kind::BadResponse);
    QCOMPARE(outcome.status, 403);
    QVERIFY(outcome.body == body);
}

QTEST_GUILESS_MAIN(TestStorageConnection)
#include "tst_storage_connection.moc"
