/*
 * Feeds complete HTTP answers to StorageReplyReader and checks where it ends: the status and body
 * for good answers, the exact error text for malformed ones. The table rows are replayed in three
 * ways of cutting up the same bytes, with a new reader for each, so a result may not depend on how
 * the network splits them. The last test feeds one large body in fixed pieces to show that the
 * work does not grow with what was already read.
 */
#include "shared/services/uploads/storage_reply_reader.h"

#include <QRandomGenerator>
#include <QTest>

namespace {

// The answer fed at once, a byte at a time, and in random pieces.
QList<QList<QByteArray>> splits(const QByteArray &reply)
{
    QList<QList<QByteArray>> all{{reply}};
    QList<QByteArray> bytes;
    for (const char byte : reply)
        bytes.append(QByteArray(1, byte));
    all.append(bytes);
    // The fixed seed gives the same pieces on every run, so a failure can be repeated.
    QRandomGenerator random(7);
    QList<QByteArray> pieces;
    for (qsizetype at = 0; at < reply.size();) {
        // bounded(9) gives 0 to 8, so a piece has 1 to 9 bytes and the loop always moves on. The
        // last piece may be shorter, as mid stops at the end of the data.
        const qsizetype size = 1 + random.bounded(9);
        pieces.append(reply.mid(at, size));
        at += size;
    }
    all.append(pieces);
    return all;
}

QByteArray chunkedInOneBytePieces(const QByteArray &body)
{
    QByteArray out = "HTTP/1.1 403 Forbidden\r\nTransfer-Encoding: chunked\r\n\r\n";
    // Each body byte takes six: "1", CRLF, the byte, CRLF. The last chunk adds five, so the buffer
    // is allocated once.
    out.reserve(out.size() + body.size() * 6 + 5);
    for (const char byte : body)
        out += "1\r\n" + QByteArray(1, byte) + "\r\n";
    return out + "0\r\n\r\n";
}

} // namespace

class TestStorageReplyReader : public QObject
{
    Q_OBJECT

private slots:
    void readsTheBodySentWhateverTheSplit_data();
    void readsTheBodySentWhateverTheSplit();
    void refusesMalformedAnswers_data();
    void refusesMalformedAnswers();
    void readsALargeBodyOfTinyChunksWhole();
};

void TestStorageReplyReader::readsTheBodySentWhateverTheSplit_data()
{
    QTest::addColumn<QByteArray>("reply");
    QTest::addColumn<bool>("untilClose");
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("body");
    QTest::newRow("length") << QByteArray("HTTP/1.1 400 Bad Request\r\nContent-Length: 3\r\n\r\nbad") << false << 400
                            << QByteArray("bad");
    // The 100 and 102 heads are passed over, and the status reported is that of the final answer,
    // 201.
    QTest::newRow("interim answers first")
        << QByteArray("HTTP/1.1 100 Continue\r\n\r\nHTTP/1.1 102 Processing\r\n\r\nHTTP/1.1 201 Created\r\nContent-Length: 0\r\n\r\n")
        << false << 201 << QByteArray();
    // Sizes are hexadecimal in either case: 6, e (14) and A (10) make a body of 30 bytes. The
    // extension after ";" and the trailer line must not show up in it.
    QTest::newRow("chunks with extensions and trailers")
        << QByteArray("HTTP/1.1 403 Forbidden\r\nTransfer-Encoding: chunked\r\n\r\n"
                      "6\r\n{\"mess\r\ne ;x=y\r\nage\":\"Denied\"}\r\nA\r\n0123456789\r\n0\r\nX-Trailer: 1\r\n\r\n")
        << false << 403 << QByteArray("{\"message\":\"Denied\"}0123456789");
    // Repeating the length is accepted when the values agree, and the header name matches in any
    // case. Differing values are refused in the other table.
    QTest::newRow("same length twice") << QByteArray("HTTP/1.1 200 OK\r\nContent-Length: 2\r\ncontent-length: 2\r\n\r\nok")
                                       << false << 200 << QByteArray("ok");
    // With neither a length nor chunks only the close ends the body, so the final CRLF belongs to
    // it.
    QTest::newRow("until the close") << QByteArray("HTTP/1.1 200 OK\r\n\r\nstored\r\n") << true << 200
                                     << QByteArray("stored\r\n");
    // A 204 has no body, so the reader is done at the end of the head and does not wait for a
    // close.
    QTest::newRow("no content") << QByteArray("HTTP/1.1 204 No Content\r\n\r\n") << false << 204 << QByteArray();
}

void TestStorageReplyReader::readsTheBodySentWhateverTheSplit()
{
    QFETCH(QByteArray, reply);
    QFETCH(bool, untilClose);
    QFETCH(int, status);
    QFETCH(QByteArray, body);
    for (const QList<QByteArray> &pieces : splits(reply)) {
        StorageReplyReader reader;
        for (const QByteArray &piece : pieces)
            QVERIFY(reader.feed(piece) != StorageReplyReader::State::Failed);
        if (untilClose) {
            // All bytes are in, yet the reader must not call the answer complete before it hears
            // of the close.
            QCOMPARE(reader.state(), StorageReplyReader::State::Reading);
            reader.closed();
        }
        QCOMPARE(reader.state(), StorageReplyReader::State::Done);
        QCOMPARE(reader.response().statusCode, status);
        QCOMPARE(reader.response().body, body);
    }
}

void TestStorageReplyReader::refusesMalformedAnswers_data()
{
    QTest::addColumn<QByteArray>("reply");
    QTest::addColumn<QString>("error");
    const QString badChunk = QStringLiteral("the reply has a bad chunk");
    const QString badLength = QStringLiteral("the reply has a bad Content-Length");
    const QByteArray chunked = "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n";
    QTest::newRow("chunk size with a base prefix") << chunked + "0x3\r\nabc\r\n0\r\n\r\n" << badChunk;
    QTest::newRow("chunk size with a sign") << chunked + "+3\r\nabc\r\n0\r\n\r\n" << badChunk;
    // After the three bytes "abc" the reader needs CRLF and finds "XY".
    QTest::newRow("chunk data not ended by CRLF") << chunked + "3\r\nabcXY0\r\n\r\n" << badChunk;
    QTest::newRow("chunk size line without end") << chunked + QByteArray(5000, '1') << badChunk;
    QTest::newRow("length with a sign") << QByteArray("HTTP/1.1 200 OK\r\nContent-Length: +3\r\n\r\nabc") << badLength;
    QTest::newRow("length in hex") << QByteArray("HTTP/1.1 200 OK\r\nContent-Length: 0x3\r\n\r\nabc") << badLength;
    QTest::newRow("two different lengths")
        << QByteArray("HTTP/1.1 200 OK\r\nContent-Length: 3\r\nContent-Length: 5\r\n\r\nabcde") << badLength;
    // One byte more than 4 MiB (4194304). No body follows, so the announced length alone must
    // cause the refusal.
    QTest::newRow("body above the limit")
        << QByteArray("HTTP/1.1 200 OK\r\nContent-Length: 4194305\r\n\r\n") << QStringLiteral("the reply is too large");
    QTest::newRow("status in words") << QByteArray("HTTP/1.1 OK\r\n\r\n") << QStringLiteral("the reply has no status line");
    // Nine interim answers are too many, while the two in the other table are fine.
    QTest::newRow("a flood of interim answers") << QByteArray("HTTP/1.1 100 Continue\r\n\r\n").repeated(9)
                                                << QStringLiteral("the reply has too many interim answers");
    // The header lines come to 66000 bytes without the empty line that would end the head.
    QTest::newRow("head that never ends") << QByteArray("HTTP/1.1 200 OK\r\n") + QByteArray("X: y\r\n").repeated(11000)
                                          << QStringLiteral("the reply's head is too large");
}

void TestStorageReplyReader::refusesMalformedAnswers()
{
    QFETCH(QByteArray, reply);
    QFETCH(QString, error);
    for (const QList<QByteArray> &pieces : splits(reply)) {
        StorageReplyReader reader;
        // Feeding goes on after the failure, and closed() follows too. The first error has to
        // survive both, or the text compared below would be a later one.
        for (const QByteArray &piece : pieces)
            reader.feed(piece);
        reader.closed();
        QCOMPARE(reader.state(), StorageReplyReader::State::Failed);
        QCOMPARE(reader.errorString(), error);
    }
}

void TestStorageReplyReader::readsALargeBodyOfTinyChunksWhole()
{
    // Three megabytes as 18 MB of one-byte chunks, fed as a socket would hand them over: read
    // from the start on every piece, this would not end in the test's time.
    QByteArray body(3 * 1024 * 1024, Qt::Uninitialized);
    for (qsizetype i = 0; i < body.size(); ++i)
        body[i] = char('a' + i % 26);
    const QByteArray reply = chunkedInOneBytePieces(body);
    StorageReplyReader reader;
    // The view hands over slices without copying them, and the last one is cut to what is left.
    for (qsizetype at = 0; at < reply.size(); at += 1500)
        reader.feed(QByteArrayView(reply).sliced(at, std::min<qsizetype>(1500, reply.size() - at)));
    QCOMPARE(reader.state(), StorageReplyReader::State::Done);
    QVERIFY(reader.response().body == body);
}

QTEST_GUILESS_MAIN(TestStorageReplyReader)
#include "tst_storage_reply_reader.moc"
