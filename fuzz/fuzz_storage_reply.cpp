// Object storage's answer to an upload, from any bytes, fed in pieces the input chooses.
// The first byte seeds the split; the rest is read twice: as an answer from the server as it
// stands, and as the body of a well-formed chunked answer. Beyond not crashing: every split
// gives the same outcome as reading it whole, and a body read equals the body sent.
#include "fuzz_check.h"
#include "shared/services/uploads/storage_reply_reader.h"

#include <QByteArray>

#include <cstdint>

namespace {

struct Outcome
{
    StorageReplyReader::State state;
    int status = 0;
    QByteArray body;
    bool operator==(const Outcome &) const = default;
};

// Feeds `bytes` in pieces of 1 to 16 bytes from a small generator seeded by `seed`, or whole.
Outcome read(QByteArrayView bytes, uint8_t seed, bool whole)
{
    StorageReplyReader reader;
    uint32_t state = seed * 2654435761u + 1;
    for (qsizetype at = 0; at < bytes.size();) {
        state = state * 1103515245u + 12345u;
        const qsizetype piece = whole ? bytes.size() : 1 + qsizetype((state >> 16) % 16);
        const qsizetype taken = std::min(piece, bytes.size() - at);
        reader.feed(bytes.sliced(at, taken));
        at += taken;
    }
    reader.closed();
    Outcome outcome{reader.state()};
    if (outcome.state == StorageReplyReader::State::Done) {
        outcome.status = reader.response().statusCode;
        outcome.body = reader.response().body;
    }
    return outcome;
}

QByteArray chunked(QByteArrayView body, uint8_t seed)
{
    QByteArray out = "HTTP/1.1 403 Forbidden\r\nTransfer-Encoding: chunked\r\n\r\n";
    uint32_t state = seed + 7u;
    for (qsizetype at = 0; at < body.size();) {
        state = state * 1103515245u + 12345u;
        const qsizetype size = std::min<qsizetype>(1 + (state >> 16) % 40, body.size() - at);
        out += QByteArray::number(size, 16) + (state & 0x100 ? ";ext=1" : "") + "\r\n";
        out += body.sliced(at, size).toByteArray() + "\r\n";
        at += size;
    }
    return out + "0\r\n\r\n";
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size == 0)
        return 0;
    const uint8_t seed = data[0];
    const QByteArrayView bytes(reinterpret_cast<const char *>(data) + 1, qsizetype(size - 1));

    const Outcome whole = read(bytes, seed, true);
    FUZZ_CHECK(read(bytes, seed, false) == whole);
    FUZZ_CHECK(whole.state != StorageReplyReader::State::Reading);
    if (whole.state == StorageReplyReader::State::Done) {
        FUZZ_CHECK(whole.status >= 200 && whole.status <= 999);
        FUZZ_CHECK(whole.body.size() <= StorageReplyReader::maxBody);
    }

    const QByteArray sent = chunked(bytes, seed);
    const Outcome framed = read(sent, seed, false);
    FUZZ_CHECK(framed.state == StorageReplyReader::State::Done);
    FUZZ_CHECK(framed.status == 403);
    FUZZ_CHECK(framed.body == bytes);
    return 0;
}
