/*
 * Parses an HTTP/1.x reply from pieces of any size. feed() appends to one buffer and repeats
 * step() until more bytes are needed or the reply is done or failed. The phase leads from the head
 * to a body of stated length, to chunks with trailers, or to a body that lasts until the
 * connection closes, which closed() completes. m_at marks where unread bytes begin, and m_searched
 * how many of them were already searched for a line ending. Once the state is Done or Failed,
 * further input is ignored.
 */
#include "shared/services/uploads/storage_reply_reader.h"

#include <algorithm>
#include <optional>

namespace {

// A chunk-size line with its extensions, and a length in digits, are never longer than this.
constexpr qsizetype kMaxChunkLine = 4096;
// Fifteen hex digits stay below 2^60 and fifteen decimal ones below 10^15, so neither can overflow
// a qint64. Leading zeros count too.
constexpr int kMaxDigits = 15;

bool isDigit(char c) { return c >= '0' && c <= '9'; }

int hexValue(char c)
{
    if (isDigit(c))
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// Plain decimal digits only: no sign, no space, no base prefix.
std::optional<qint64> decimal(QByteArrayView text)
{
    if (text.isEmpty() || text.size() > kMaxDigits || !std::all_of(text.begin(), text.end(), isDigit))
        return std::nullopt;
    qint64 value = 0;
    for (const char c : text)
        value = value * 10 + (c - '0');
    return value;
}

// Hex digits, then nothing or (after optional blanks) a ';' that starts extensions, which are ignored.
std::optional<qint64> chunkSize(QByteArrayView line)
{
    // "1a;x=1" gives 1 * 16 + 10 = 26, while "1a z" is refused.
    qsizetype digits = 0;
    qint64 value = 0;
    while (digits < line.size() && hexValue(line[digits]) >= 0) {
        if (digits == kMaxDigits)
            return std::nullopt;
        value = value * 16 + hexValue(line[digits]);
        ++digits;
    }
    if (digits == 0)
        return std::nullopt;
    qsizetype at = digits;
    while (at < line.size() && (line[at] == ' ' || line[at] == '\t'))
        ++at;
    if (at < line.size() && line[at] != ';')
        return std::nullopt;
    return value;
}

} // namespace

StorageReplyReader::State StorageReplyReader::feed(QByteArrayView bytes)
{
    if (m_state != State::Reading)
        return m_state;
    m_in.append(bytes);
    while (step()) {
    }
    // What was consumed goes; what stays is an unfinished line, bounded by the limits.
    if (m_at > 0) {
        // m_searched counts from m_at, so it stays right when the buffer shifts.
        m_in.remove(0, m_at);
        m_at = 0;
    }
    return m_state;
}

StorageReplyReader::State StorageReplyReader::closed()
{
    if (m_state != State::Reading)
        return m_state;
    // Only a body without a stated length may end with the connection; in the other phases
    // something is still owed.
    if (m_phase == Phase::UntilClose)
        done();
    else
        fail(QStringLiteral("the connection closed before the reply"));
    return m_state;
}

// True means another step may get further with the bytes at hand. False means wait or stop, which
// is why done() and fail() return false as well.
bool StorageReplyReader::step()
{
    if (m_state != State::Reading)
        return false;
    switch (m_phase) {
    case Phase::Head:
        return readHead();
    case Phase::LengthBody: {
        // With 10 bytes remaining and 4 at hand, 4 are taken and 6 stay due. Bytes beyond the
        // stated length never join the body.
        const qsizetype taken = qsizetype(std::min<qint64>(m_remaining, m_in.size() - m_at));
        m_response.body.append(m_in.constData() + m_at, taken);
        m_at += taken;
        m_remaining -= taken;
        return m_remaining == 0 ? done() : false;
    }
    case Phase::UntilClose:
        // No length was announced to test beforehand, so the limit is checked before each append.
        if (m_response.body.size() + (m_in.size() - m_at) > maxBody)
            return fail(QStringLiteral("the reply is too large"));
        m_response.body.append(m_in.constData() + m_at, m_in.size() - m_at);
        m_at = m_in.size();
        return false;
    case Phase::ChunkSize:
        return readChunkSize();
    case Phase::ChunkData:
        return readChunkData();
    case Phase::ChunkEnd:
        return readChunkEnd();
    case Phase::Trailers:
        return readTrailers();
    }
    return false;
}

// Gives the index of the CR that ends the line starting at m_at. -1 means either an unfinished
// line or a failure; callers return false for both, and m_state tells them apart.
qsizetype StorageReplyReader::lineEnd(qsizetype limit)
{
    // Back one byte: the CR may have come at the end of the last piece.
    const qsizetype from = m_at + std::max<qsizetype>(0, m_searched - 1);
    const qsizetype end = m_in.indexOf("\r\n", from);
    if (end >= 0) {
        m_searched = 0;
        if (end - m_at <= limit)
            return end;
    } else {
        // Refused as soon as no ending could come within the limit, whatever the pieces.
        m_searched = m_in.size() - m_at;
        // One byte over the limit is allowed, as it may be the CR: with a limit of 4096, 4097
        // bytes still wait and 4098 without an ending fail.
        if (m_searched - 1 <= limit)
            return -1;
    }
    fail(QStringLiteral("the reply has a bad chunk"));
    return -1;
}

bool StorageReplyReader::readHead()
{
    // Steps back three bytes, because the first three of the four-byte ending may have closed the
    // last piece.
    const qsizetype from = m_at + std::max<qsizetype>(0, m_searched - 3);
    const qsizetype end = m_in.indexOf("\r\n\r\n", from);
    if (end < 0) {
        m_searched = m_in.size() - m_at;
        if (m_searched - 3 > maxHead)
            return fail(QStringLiteral("the reply's head is too large"));
        return false;
    }
    m_searched = 0;
    if (end - m_at > maxHead)
        return fail(QStringLiteral("the reply's head is too large"));
    return takeHead(end);
}

// The end is the index of the blank line's CRLFCRLF. After an interim answer the phase stays Head,
// so the next step reads the following head.
bool StorageReplyReader::takeHead(qsizetype end)
{
    // Splitting at LF leaves a CR on the lines, which the trimming below removes.
    const QList<QByteArray> lines = m_in.sliced(m_at, end - m_at).split('\n');
    m_at = end + 4;
    const QList<QByteArray> status = lines.first().trimmed().split(' ');
    // "HTTP/1.1 200 OK" gives 200; another major version or a code that is not three digits gives
    // nothing.
    const std::optional<qint64> code = status.size() >= 2 && status.first().startsWith("HTTP/1.") && status.at(1).size() == 3
        ? decimal(status.at(1))
        : std::nullopt;
    if (!code || *code < 100)
        return fail(QStringLiteral("the reply has no status line"));
    if (*code < 200) {
        // "100 Continue" and the like come before the answer, a few times at most.
        if (++m_interimAnswers > maxInterimAnswers)
            return fail(QStringLiteral("the reply has too many interim answers"));
        return true;
    }
    m_response.statusCode = int(*code);
    std::optional<qint64> length;
    bool chunked = false;
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const qsizetype colon = lines.at(i).indexOf(':');
        if (colon <= 0)
            continue;
        QByteArray name = lines.at(i).left(colon).trimmed();
        QByteArray value = lines.at(i).mid(colon + 1).trimmed();
        if (name.compare("content-length", Qt::CaseInsensitive) == 0) {
            const std::optional<qint64> stated = decimal(value);
            // A repeated length is accepted if it agrees; two different ones would leave the
            // body's end undecided.
            if (!stated || (length && *length != *stated))
                return fail(QStringLiteral("the reply has a bad Content-Length"));
            length = stated;
        } else if (name.compare("transfer-encoding", Qt::CaseInsensitive) == 0) {
            chunked = chunked || value.toLower().contains("chunked");
        }
        m_response.headers.append({std::move(name), std::move(value)});
    }
    // These answers have no body, whatever length their headers state.
    if (m_response.statusCode == 204 || m_response.statusCode == 304) {
        m_phase = Phase::LengthBody;
        m_remaining = 0;
        return done();
    }
    // Chunked framing takes precedence over a Content-Length.
    if (chunked) {
        m_phase = Phase::ChunkSize;
        return true;
    }
    if (length) {
        if (*length > maxBody)
            return fail(QStringLiteral("the reply is too large"));
        m_phase = Phase::LengthBody;
        m_remaining = *length;
        return m_remaining == 0 ? done() : true;
    }
    m_phase = Phase::UntilClose;
    return true;
}

bool StorageReplyReader::readChunkSize()
{
    const qsizetype end = lineEnd(kMaxChunkLine);
    if (end < 0)
        return false;
    const std::optional<qint64> size = chunkSize(QByteArrayView(m_in).sliced(m_at, end - m_at));
    m_at = end + 2;
    if (!size)
        return fail(QStringLiteral("the reply has a bad chunk"));
    // Refuses a chunk by its announced size, before any of its data is taken.
    if (m_response.body.size() + *size > maxBody)
        return fail(QStringLiteral("the reply is too large"));
    if (*size == 0) {
        m_phase = Phase::Trailers;
        return true;
    }
    m_remaining = *size;
    m_phase = Phase::ChunkData;
    return true;
}

bool StorageReplyReader::readChunkData()
{
    const qsizetype taken = qsizetype(std::min<qint64>(m_remaining, m_in.size() - m_at));
    m_response.body.append(m_in.constData() + m_at, taken);
    m_at += taken;
    m_remaining -= taken;
    if (m_remaining > 0)
        return false;
    m_phase = Phase::ChunkEnd;
    return true;
}

bool StorageReplyReader::readChunkEnd()
{
    // Waits for both bytes, since CR and LF may arrive in separate pieces.
    if (m_in.size() - m_at < 2)
        return false;
    if (m_in.at(m_at) != '\r' || m_in.at(m_at + 1) != '\n')
        return fail(QStringLiteral("the reply has a bad chunk"));
    m_at += 2;
    m_phase = Phase::ChunkSize;
    return true;
}

bool StorageReplyReader::readTrailers()
{
    // All trailer lines share one allowance of maxHead bytes, which shrinks with each line.
    const qsizetype end = lineEnd(maxHead - m_trailerBytes);
    if (end < 0)
        return false;
    // An empty line ends the reply. Trailer fields are skipped, not added to the headers.
    const bool last = end == m_at;
    m_trailerBytes += end + 2 - m_at;
    m_at = end + 2;
    return last ? done() : true;
}

bool StorageReplyReader::fail(const QString &error)
{
    m_state = State::Failed;
    m_error = error;
    return false;
}

bool StorageReplyReader::done()
{
    m_state = State::Done;
    return false;
}
