/*
 * Cuts a multipart body into parts as chunks arrive. Each `feed` appends to `m_pending` and runs
 * `step` until it needs more bytes or stops, so a delimiter or header block may be split anywhere
 * between calls. Part headers decide whether data goes to the file, into a field or nowhere.
 * `finish` comes after the last chunk and tells whether the closing delimiter and a file part were
 * both seen.
 */
#include "uploads/streamed_form.h"

#include "uploads/multipart.h"

namespace {

constexpr qsizetype kMaxFieldBytes = 64 * 1024;
constexpr qsizetype kMaxHeaderBytes = 16 * 1024;

} // namespace

StreamedForm::StreamedForm(QByteArray boundary, QString filePath)
    : m_delimiter("\r\n--" + boundary)
    , m_file(filePath)
{
    // The body starts with the delimiter without its line break.
    m_pending = "\r\n";
}

StreamedForm::~StreamedForm()
{
    // Closed before removal because some platforms refuse to delete an open file.
    m_file.close();
    if (!m_released)
        QFile::remove(m_file.fileName());
}

bool StreamedForm::fail()
{
    // Failure is final: later `feed` calls return false at once and the buffered bytes are
    // dropped.
    m_state = State::Failed;
    m_pending.clear();
    return false;
}

bool StreamedForm::feed(QByteArrayView chunk)
{
    if (m_state == State::Failed)
        return false;
    if (m_state == State::Done)
        return true;
    m_pending.append(chunk);
    while (step()) {
    }
    return m_state != State::Failed;
}

// One move of the reader; false when it needs more bytes (or has stopped).
bool StreamedForm::step()
{
    switch (m_state) {
    case State::Preamble: {
        const qsizetype at = m_pending.indexOf(m_delimiter);
        if (at < 0) {
            // Only a tail of delimiter length is kept, enough to complete a delimiter that has
            // partly arrived.
            m_pending.remove(0, std::max<qsizetype>(0, m_pending.size() - m_delimiter.size()));
            return false;
        }
        m_pending.remove(0, at + m_delimiter.size());
        m_state = State::AfterDelimiter;
        return true;
    }
    case State::AfterDelimiter:
        // Two bytes are needed to tell the closing "--" from the line break that leads into
        // another part.
        if (m_pending.size() < 2)
            return false;
        if (m_pending.startsWith("--")) {
            m_state = State::Done;
            m_pending.clear();
            return false;
        }
        if (!m_pending.startsWith("\r\n"))
            return fail();
        m_pending.remove(0, 2);
        m_state = State::Headers;
        return true;
    case State::Headers: {
        const qsizetype end = m_pending.indexOf("\r\n\r\n");
        // The limit applies while the blank line is still missing, so endless headers cannot grow
        // the buffer.
        if (end < 0)
            return m_pending.size() > kMaxHeaderBytes ? fail() : false;
        if (!readHeaders(QByteArrayView(m_pending).first(end)))
            return fail();
        m_pending.remove(0, end + 4);
        m_state = State::Data;
        return true;
    }
    case State::Data: {
        const qsizetype at = m_pending.indexOf(m_delimiter);
        // With boundary "abc" the delimiter is 7 bytes, so 100 pending bytes without a match emit
        // 94 and hold back 6.
        if (at < 0) {
            // Keep what could be the start of a delimiter split across chunks.
            const qsizetype safe = m_pending.size() - (m_delimiter.size() - 1);
            if (safe > 0) {
                if (!emitData(QByteArrayView(m_pending).first(safe)))
                    return fail();
                m_pending.remove(0, safe);
            }
            return false;
        }
        if (!emitData(QByteArrayView(m_pending).first(at)))
            return fail();
        m_pending.remove(0, at + m_delimiter.size());
        // Setting `m_seenFile` makes later parts pass through without being stored, while parsing
        // goes on to the closing delimiter.
        if (m_partIsFile) {
            m_file.close();
            m_seenFile = true;
        } else if (!m_seenFile) {
            m_fields.append({m_partName, QString::fromUtf8(m_fieldValue)});
        }
        m_fieldValue.clear();
        m_state = State::AfterDelimiter;
        return true;
    }
    case State::Done:
    case State::Failed:
        return false;
    }
    return false;
}

bool StreamedForm::readHeaders(QByteArrayView headers)
{
    m_partIsFile = false;
    const FormPart part = parsePartHeaders(headers);
    m_partName = part.name;
    // Only the first file part is kept; S3 ignores what follows it too.
    if (m_partName == QLatin1String("file") && part.fileName && !m_seenFile) {
        m_partIsFile = m_file.open(QIODevice::WriteOnly | QIODevice::Truncate);
        m_fileContentType = part.contentType;
        // A file that cannot be opened fails the whole form.
        return m_partIsFile;
    }
    return true;
}

bool StreamedForm::emitData(QByteArrayView data)
{
    if (m_partIsFile) {
        if (m_file.write(data.constData(), data.size()) != data.size())
            return false;
        m_fileSize += data.size();
        return true;
    }
    if (m_seenFile)
        return true;
    // Checked before appending, across all pieces of the value: exactly 65536 bytes pass, one more
    // fails the form.
    if (m_fieldValue.size() + data.size() > kMaxFieldBytes)
        return false;
    m_fieldValue.append(data);
    return true;
}

bool StreamedForm::finish()
{
    // Still open here when the body broke off inside the file part; the result is then false.
    if (m_file.isOpen())
        m_file.close();
    return m_state == State::Done && m_seenFile;
}
