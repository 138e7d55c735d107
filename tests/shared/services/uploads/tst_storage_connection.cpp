#include "shared/services/http/http_error.h"
#include "shared/services/uploads/storage_connection.h"
#include "shared/services/uploads/storage_upload.h"
#include "support/service_fixture.h"
#include "support/test_clock.h"

#include <QDeadlineTimer>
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
    // The time-outs run on `clock` when one is given: it moves on while the upload waits.
    Outcome upload(TestClock *clock = nullptr);

    ServiceFixture m_fixture;
};

void TestStorageConnection::initTestCase()
{
    m_fixture.start();
}

void TestStorageConnection::init()
{
    m_fixture.service().faults().clear();
}

TestStorageConnection::Outcome TestStorageConnection::upload(TestClock *clock)
{
    const QString url = QStringLiteral("https://%1/upload").arg(m_fixture.service().state().storageHost);
    StorageUploadRequest request{url, {{QStringLiteral("key"), QStringLiteral("a/b")}}, QString(),
                                 QStringLiteral("avatar.png"), "image/png", QByteArray(4096, 'p')};
    Outcome outcome;
    bool done = false;
    const auto post = [&]() -> QCoro::Task<void> {
        try {
            co_await StorageUpload::post(std::move(request), nullptr, {});
        } catch (const HttpError &error) {
            outcome = {error.kind(), error.statusCode(), error.response() ? error.response()->body : QByteArray()};
        } catch (const StorageStatusError &) {
            outcome = {HttpError::Kind::Other, 200, {}};
        }
        done = true;
    };
    QCoro::Task<void> running = post();
    int starts = clock ? clock->starts() : 0;
    const QDeadlineTimer patience(60000);
    while (!done && !patience.hasExpired()) {
        if (!clock) {
            QTest::qWaitFor([&] { return done; }, 100);
            continue;
        }
        // A quarter of the time-out at a time, each once the connection has taken what came
        // (its idle timer restarts) or has had a moment to: an answer that keeps dripping
        // restarts the idle timer between steps, a silent one lets it run out.
        QTest::qWaitFor([&] { return done || clock->starts() != starts; }, 200);
        starts = clock->starts();
        if (!done)
            clock->advance(StorageConnection::answerTimeout / 4);
    }
    if (!done)
        QTest::qFail("the upload did not end", __FILE__, __LINE__);
    return outcome;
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
    // Only answers that never end wait for the time-outs; the others end on their own.
    std::optional<TestClock> clock;
    if (kind == int(HttpError::Kind::Timeout))
        clock.emplace();
    const Outcome outcome = upload(clock ? &*clock : nullptr);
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
