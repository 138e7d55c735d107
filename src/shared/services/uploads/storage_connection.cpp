#include "shared/services/uploads/storage_connection.h"

#include <algorithm>

#include "shared/services/http/http_client.h"

namespace {

// How much of the file is read at once, and how much may wait in the socket before the next read:
// large enough that a loopback transfer is bound by TLS and the disk, small enough that the
// upload holds about a megabyte whatever the file's size.
constexpr qint64 kReadPiece = 256 * 1024;
constexpr qint64 kQueuedLimit = 1024 * 1024;
constexpr qsizetype kMaxReplyHead = 64 * 1024;
constexpr qsizetype kMaxReplyBody = 4 * 1024 * 1024;

int defaultPort(const QUrl &url) { return url.scheme() == QLatin1String("https") ? 443 : 80; }

} // namespace

StorageConnection::StorageConnection(QUrl url, QByteArray contentType, QByteArray bodyHead, QString filePath, qint64 fileSize,
                                     QByteArray bodyTail, Progress progress, QObject *parent)
    : QObject(parent)
    , m_url(std::move(url))
    , m_contentType(std::move(contentType))
    , m_bodyHead(std::move(bodyHead))
    , m_bodyTail(std::move(bodyTail))
    , m_file(filePath)
    , m_fileSize(fileSize)
    , m_progress(std::move(progress))
{
    m_response.url = m_url;
    connect(&m_socket, &QSslSocket::connected, this, [this] {
        if (m_url.scheme() != QLatin1String("https"))
            sendRequestHead();
    });
    connect(&m_socket, &QSslSocket::encrypted, this, &StorageConnection::sendRequestHead);
    connect(&m_socket, &QSslSocket::bytesWritten, this, [this](qint64 bytes) {
        // Over TLS this counts the body as it is encrypted, otherwise as the system takes it.
        countWritten(bytes);
        pump();
    });
    connect(&m_socket, &QSslSocket::encryptedBytesWritten, this, &StorageConnection::pump);
    connect(&m_socket, &QSslSocket::readyRead, this, &StorageConnection::readReply);
    connect(&m_socket, &QSslSocket::disconnected, this, &StorageConnection::closed);
    connect(&m_socket, &QSslSocket::errorOccurred, this, &StorageConnection::socketFailed);
}

bool StorageConnection::start()
{
    // No file: the whole body is in its head and tail.
    if (!m_file.fileName().isEmpty() && !m_file.open(QIODevice::ReadOnly))
        return false;
    const quint16 port = quint16(m_url.port(defaultPort(m_url)));
    if (m_url.scheme() == QLatin1String("https"))
        m_socket.connectToHostEncrypted(m_url.host(), port);
    else
        m_socket.connectToHost(m_url.host(), port);
    return true;
}

void StorageConnection::cancel()
{
    if (m_outcome != Outcome::Pending)
        return;
    finish(Outcome::Cancelled);
}

void StorageConnection::sendRequestHead()
{
    QByteArray target = m_url.path(QUrl::FullyEncoded).toUtf8();
    if (target.isEmpty())
        target = "/";
    if (m_url.hasQuery())
        target += '?' + m_url.query(QUrl::FullyEncoded).toUtf8();
    const qint64 bodySize = m_bodyHead.size() + m_fileSize + m_bodyTail.size();
    QByteArray head = "POST " + target + " HTTP/1.1\r\n";
    head += "Host: " + m_url.adjusted(QUrl::RemoveUserInfo).authority(QUrl::FullyEncoded).toUtf8() + "\r\n";
    head += "Content-Type: " + m_contentType + "\r\n";
    head += "MIME-Version: 1.0\r\n";
    head += "Content-Length: " + QByteArray::number(bodySize) + "\r\n";
    head += "Connection: close\r\n\r\n";
    m_requestHeadSize = head.size();
    if (queue(head) && queue(m_bodyHead))
        pump();
}

// Keeps the socket fed while it holds less than the limit.
void StorageConnection::pump()
{
    if (m_outcome != Outcome::Pending || m_replyHeadRead || m_requestHeadSize == 0)
        return;
    // The socket's own count leaves out what waits to be encrypted, so it is kept here.
    while (m_queued - m_written + m_socket.encryptedBytesToWrite() < kQueuedLimit) {
        if (m_fileQueued < m_fileSize) {
            m_chunk.resize(qsizetype(std::min(kReadPiece, m_fileSize - m_fileQueued)));
            const qint64 read = m_file.read(m_chunk.data(), m_chunk.size());
            if (read <= 0) {
                fail(QStringLiteral("the file could not be read"));
                return;
            }
            m_fileQueued += read;
            if (!queue(QByteArrayView(m_chunk.constData(), read)))
                return;
        } else if (!m_tailQueued) {
            m_tailQueued = true;
            m_file.close();
            queue(m_bodyTail);
        } else {
            return;
        }
    }
}

// False when the socket refused the bytes; its error ends the connection.
bool StorageConnection::queue(QByteArrayView bytes)
{
    const qint64 taken = m_socket.write(bytes.constData(), bytes.size());
    if (taken < 0)
        return false;
    m_queued += taken;
    return true;
}

void StorageConnection::countWritten(qint64 bytes)
{
    m_written += bytes;
    const qint64 total = m_bodyHead.size() + m_fileSize + m_bodyTail.size();
    const qint64 sent = std::clamp<qint64>(m_written - m_requestHeadSize, 0, total);
    if (sent == m_reported || !m_progress)
        return;
    m_reported = sent;
    m_progress(sent, total);
}

void StorageConnection::readReply()
{
    m_in.append(m_socket.readAll());
    if (m_outcome != Outcome::Pending)
        return;
    while (!m_replyHeadRead) {
        const qsizetype end = m_in.indexOf("\r\n\r\n");
        if (end < 0) {
            if (m_in.size() > kMaxReplyHead)
                fail(QStringLiteral("the reply's head is too large"));
            return;
        }
        if (!readReplyHead(end))
            return;
    }
    readReplyBody();
}

// False once the connection failed; an interim 1xx answer is skipped.
bool StorageConnection::readReplyHead(qsizetype end)
{
    const QList<QByteArray> lines = m_in.left(end).split('\n');
    m_in.remove(0, end + 4);
    const QList<QByteArray> status = lines.first().trimmed().split(' ');
    bool known = false;
    const int code = status.size() >= 2 && status.first().startsWith("HTTP/1.") ? status.at(1).toInt(&known) : 0;
    if (!known || code < 100 || code > 999) {
        fail(QStringLiteral("the reply has no status line"));
        return false;
    }
    if (code < 200)
        return true;
    m_response.statusCode = code;
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const qsizetype colon = lines.at(i).indexOf(':');
        if (colon > 0)
            m_response.headers.append({lines.at(i).left(colon).trimmed(), lines.at(i).mid(colon + 1).trimmed()});
    }
    m_replyHeadRead = true;
    const QByteArray encoding = m_response.header("transfer-encoding").value_or(QByteArray()).toLower();
    const std::optional<QByteArray> length = m_response.header("content-length");
    if (code == 204 || code == 304) {
        m_bodyMode = BodyMode::Length;
        m_bodyLength = 0;
    } else if (encoding.contains("chunked")) {
        m_bodyMode = BodyMode::Chunked;
    } else if (length) {
        bool valid = false;
        m_bodyLength = length->trimmed().toLongLong(&valid);
        if (!valid || m_bodyLength < 0) {
            fail(QStringLiteral("the reply has a bad Content-Length"));
            return false;
        }
        m_bodyMode = BodyMode::Length;
    }
    return true;
}

void StorageConnection::readReplyBody()
{
    if (m_in.size() > kMaxReplyBody + kMaxReplyHead) {
        fail(QStringLiteral("the reply is too large"));
        return;
    }
    switch (m_bodyMode) {
    case BodyMode::Length:
        if (m_in.size() >= m_bodyLength) {
            m_response.body = m_in.left(qsizetype(m_bodyLength));
            finish(Outcome::Answered);
        }
        return;
    case BodyMode::Chunked:
        if (readChunkedBody())
            finish(Outcome::Answered);
        return;
    case BodyMode::UntilClose:
        return;
    }
}

// True once the whole chunked body is in; it is decoded from the start each time, replies
// from storage being a few hundred bytes.
bool StorageConnection::readChunkedBody()
{
    QByteArray body;
    qsizetype at = 0;
    for (;;) {
        const qsizetype lineEnd = m_in.indexOf("\r\n", at);
        if (lineEnd < 0)
            return false;
        bool valid = false;
        const qint64 size = m_in.mid(at, lineEnd - at).split(';').first().trimmed().toLongLong(&valid, 16);
        if (!valid || size < 0 || size > kMaxReplyBody) {
            fail(QStringLiteral("the reply has a bad chunk"));
            return false;
        }
        at = lineEnd + 2;
        if (size == 0) {
            // Trailers, if any, end with an empty line.
            if (m_in.mid(at, 2) != "\r\n" && m_in.indexOf("\r\n\r\n", at) < 0)
                return false;
            m_response.body = body;
            return true;
        }
        if (m_in.size() < at + size + 2)
            return false;
        body.append(m_in.mid(at, qsizetype(size)));
        at += qsizetype(size) + 2;
    }
}

void StorageConnection::closed()
{
    if (m_outcome != Outcome::Pending)
        return;
    if (m_replyHeadRead && m_bodyMode == BodyMode::UntilClose) {
        m_response.body = m_in;
        finish(Outcome::Answered);
        return;
    }
    fail(m_socket.error() == QAbstractSocket::UnknownSocketError ? QStringLiteral("the connection closed before the reply")
                                                                   : m_socket.errorString());
}

void StorageConnection::socketFailed()
{
    if (m_outcome != Outcome::Pending)
        return;
    // A close after a reply read to its end is the normal end of this connection.
    if (m_socket.error() == QAbstractSocket::RemoteHostClosedError) {
        readReply();
        if (m_outcome == Outcome::Pending)
            closed();
        return;
    }
    fail(m_socket.errorString());
}

void StorageConnection::fail(const QString &error)
{
    m_error = error;
    finish(Outcome::Failed);
}

void StorageConnection::finish(Outcome outcome)
{
    m_outcome = outcome;
    m_file.close();
    m_socket.abort();
    if (outcome == Outcome::Answered)
        HttpClient::decodeJsonBody(m_response);
    emit finished();
}
