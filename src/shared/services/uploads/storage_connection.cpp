#include "shared/services/uploads/storage_connection.h"

#include <algorithm>

#include "shared/services/http/http_client.h"

namespace {

// How much of the file is read at once, and how much may wait in the socket before the next read:
// large enough that a loopback transfer is bound by TLS and the disk, small enough that the
// upload holds about a megabyte whatever the file's size.
constexpr qint64 kReadPiece = 256 * 1024;
constexpr qint64 kQueuedLimit = 1024 * 1024;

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
    // No byte either way for this long, or a head that takes this long once it has begun, ends
    // the upload: a silent or dripping server would hold it for ever.
    m_idle.setSingleShot(true);
    m_idle.setInterval(answerTimeout);
    m_headDeadline.setSingleShot(true);
    m_headDeadline.setInterval(answerTimeout);
    connect(&m_idle, &ClockTimer::timeout, this, [this] { timedOut(QStringLiteral("the storage sent nothing in time")); });
    connect(&m_headDeadline, &ClockTimer::timeout, this,
            [this] { timedOut(QStringLiteral("the storage's answer did not come in time")); });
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
    connect(&m_socket, &QSslSocket::encryptedBytesWritten, this, [this] {
        if (m_outcome == Outcome::Pending)
            m_idle.start();
        pump();
    });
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
    m_idle.start();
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
    if (m_outcome != Outcome::Pending || m_reader.headRead() || m_requestHeadSize == 0)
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
    if (m_outcome == Outcome::Pending)
        m_idle.start();
    const qint64 total = m_bodyHead.size() + m_fileSize + m_bodyTail.size();
    const qint64 sent = std::clamp<qint64>(m_written - m_requestHeadSize, 0, total);
    if (sent == m_reported || !m_progress)
        return;
    m_reported = sent;
    m_progress(sent, total);
}

void StorageConnection::readReply()
{
    const QByteArray bytes = m_socket.readAll();
    if (m_outcome != Outcome::Pending || bytes.isEmpty())
        return;
    m_idle.start();
    const int interimBefore = m_reader.interimAnswers();
    const StorageReplyReader::State state = m_reader.feed(bytes);
    // Each head, interim or final, must end within the time-out once it has begun.
    if (!m_reader.midHead())
        m_headDeadline.stop();
    else if (!m_headDeadline.isActive() || m_reader.interimAnswers() != interimBefore)
        m_headDeadline.start();
    handleReader(state);
}

void StorageConnection::handleReader(StorageReplyReader::State state)
{
    switch (state) {
    case StorageReplyReader::State::Reading:
        return;
    case StorageReplyReader::State::Done:
        m_response.statusCode = m_reader.response().statusCode;
        m_response.headers = m_reader.response().headers;
        m_response.body = m_reader.takeResponse().body;
        finish(Outcome::Answered);
        return;
    case StorageReplyReader::State::Failed:
        fail(m_reader.errorString());
        return;
    }
}

void StorageConnection::closed()
{
    if (m_outcome != Outcome::Pending)
        return;
    if (m_reader.closed() == StorageReplyReader::State::Done) {
        handleReader(StorageReplyReader::State::Done);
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

void StorageConnection::timedOut(const QString &what)
{
    if (m_outcome != Outcome::Pending)
        return;
    m_error = what;
    finish(Outcome::TimedOut);
}

void StorageConnection::fail(const QString &error)
{
    m_error = error;
    finish(Outcome::Failed);
}

void StorageConnection::finish(Outcome outcome)
{
    m_outcome = outcome;
    m_idle.stop();
    m_headDeadline.stop();
    m_file.close();
    m_socket.abort();
    if (outcome == Outcome::Answered)
        HttpClient::decodeJsonBody(m_response);
    emit finished();
}
