/*
 * Accepts TLS connections on the loopback addresses and gives each a StorageConnection that reads
 * one request and sends one answer. The head is gathered in memory until its blank line, then the
 * body is passed on in chunks to a StreamedForm, so a large upload isn't held in memory as a
 * whole. When the declared length has arrived, the handler receives the request, the form and a
 * ReplySink, through which it may answer at once or later. The socket is the parent of its
 * connection object, so deleting the socket ends both.
 */
#include "uploads/storage_upload_server.h"

#include "http/http_date.h"
#include "uploads/multipart.h"

#include <QFile>
#include <QSslServer>
#include <QSslSocket>
#include <QUrl>
#include <QUuid>

namespace {

constexpr qsizetype kMaxHeadBytes = 64 * 1024;
constexpr qint64 kSocketBuffer = 1024 * 1024;

QByteArray reasonPhrase(int status)
{
    switch (status) {
    case 100: return "Continue";
    case 200: return "OK";
    case 201: return "Created";
    case 204: return "No Content";
    case 400: return "Bad Request";
    case 403: return "Forbidden";
    case 404: return "Not Found";
    case 405: return "Method Not Allowed";
    case 409: return "Conflict";
    case 411: return "Length Required";
    default: return "Status";
    }
}

// One client connection: the head, then the body into the form, then one answer.
class StorageConnection : public QObject
{
public:
    // The form's file will be created under storageDir. The object is parented to the socket, so
    // nobody else has to delete it.
    StorageConnection(QSslSocket *socket, QString storageDir, StorageUploadServer::Handler handler)
        : QObject(socket)
        , m_socket(socket)
        , m_storageDir(std::move(storageDir))
        , m_handler(std::move(handler))
    {
        // Limits what Qt buffers for the socket, so a fast sender is slowed down when the form
        // can't keep up.
        socket->setReadBufferSize(kSocketBuffer);
        connect(socket, &QSslSocket::readyRead, this, &StorageConnection::read);
        connect(socket, &QSslSocket::disconnected, this, &StorageConnection::dropped);
        // Data may have arrived before readyRead was connected, and no new signal would announce
        // it, so it is read right away.
        read();
    }

private:
    void read()
    {
        // The loop stops once an answer is sent or the body is complete; later bytes are left
        // unread, since a connection serves one request.
        while (m_socket->bytesAvailable() > 0 && !m_answered && !m_complete) {
            const QByteArray chunk = m_socket->read(256 * 1024);
            if (!m_request) {
                m_head.append(chunk);
                const qsizetype end = m_head.indexOf("\r\n\r\n");
                if (end < 0) {
                    // The limit is tested only while the blank line is missing. Answering sets
                    // m_answered, and that ends the loop at its next test.
                    if (m_head.size() > kMaxHeadBytes)
                        answer(ServiceReply::message(400, QStringLiteral("Request head too large.")));
                    continue;
                }
                // The chunk that completes the head may already carry the first body bytes.
                const QByteArray rest = m_head.mid(end + 4);
                if (!readHead(m_head.left(end)))
                    return;
                m_head.clear();
                // Called even when `rest` is empty, because that call is what completes a request
                // with Content-Length 0.
                body(rest);
            } else {
                body(chunk);
            }
        }
    }

    // Returns false after it has sent a refusal itself, so the caller must simply stop.
    bool readHead(const QByteArray &head)
    {
        const QList<QByteArray> lines = head.split('\n');
        const QList<QByteArray> requestLine = lines.first().trimmed().split(' ');
        if (requestLine.size() != 3) {
            answer(ServiceReply::message(400, QStringLiteral("Malformed request line.")));
            return false;
        }
        auto request = std::make_shared<ServiceRequest>();
        request->method = requestLine.at(0);
        request->target = requestLine.at(1);
        const QUrl url(QString::fromLatin1(request->target));
        // The query is dropped and the path decoded before it is split: "/upload?x=1" gives the
        // path "/upload" and the single segment "upload". The target keeps the raw text.
        request->path = QUrl::fromPercentEncoding(url.path(QUrl::FullyEncoded).toUtf8());
        for (const QString &segment : request->path.split(QLatin1Char('/'), Qt::SkipEmptyParts))
            request->segments.append(segment);
        for (qsizetype i = 1; i < lines.size(); ++i) {
            const qsizetype colon = lines.at(i).indexOf(':');
            if (colon > 0)
                request->headers.append({lines.at(i).left(colon).trimmed(), lines.at(i).mid(colon + 1).trimmed()});
        }
        bool known = false;
        m_remaining = request->header("content-length").toLongLong(&known);
        // The length is the only way the end of the body is recognised, so a missing, non-numeric
        // or negative value is refused with 411.
        if (!known || m_remaining < 0) {
            answer(ServiceReply::message(411, QStringLiteral("A Content-Length is required.")));
            return false;
        }
        // Decided from the declared length: above the limit, request->body stays empty and the
        // bytes go only to the form.
        m_logBody = m_remaining <= StorageUploadServer::kLoggedBodyLimit;
        // A different content type leaves m_form null, and the handler has to deal with that. The
        // random file name keeps simultaneous uploads apart.
        if (const auto boundary = multipartBoundary(request->header("content-type")))
            m_form = std::make_shared<StreamedForm>(*boundary, m_storageDir + QLatin1Char('/')
                                                                  + QUuid::createUuid().toString(QUuid::WithoutBraces));
        // Sent only after the checks above, so a client that waits for permission gets a refusal
        // without sending its body first.
        if (request->header("expect").compare("100-continue", Qt::CaseInsensitive) == 0)
            m_socket->write("HTTP/1.1 100 Continue\r\n\r\n");
        // Set last, because a non-null m_request is what makes read() treat further chunks as
        // body.
        m_request = std::move(request);
        return true;
    }

    void body(QByteArrayView bytes)
    {
        // Bytes beyond the declared length are ignored. With a length of 10, a first piece of 4
        // leaves 6; a second piece of 8 then gives 6 to the form, drops 2 and completes the
        // request.
        const QByteArrayView taken = bytes.first(std::min<qint64>(bytes.size(), m_remaining));
        m_remaining -= taken.size();
        if (m_logBody)
            m_request->body.append(taken);
        if (m_form)
            m_form->feed(taken);
        if (m_remaining == 0)
            complete();
    }

    void complete()
    {
        m_complete = true;
        // The handler may keep the sink after the client has gone and this object is deleted. The
        // QPointer turns null then, so the callbacks do nothing and the connected test reports
        // false.
        QPointer<StorageConnection> self(this);
        ReplySink sink{[self](const ServiceReply &reply) { if (self) self->answer(reply); },
                       [self] { if (self) self->m_socket->abort(); },
                       [self] { return self && self->m_socket->state() == QAbstractSocket::ConnectedState; },
                       [self](const QByteArray &bytes) {
                           if (self) {
                               // Raw bytes count as the answer, so a later answer() call sends
                               // nothing; further raw writes still go through.
                               self->m_answered = true;
                               self->m_socket->write(bytes);
                           }
                       },
                       [self] { if (self) self->m_socket->disconnectFromHost(); }};
        m_handler(m_request, m_form, std::move(sink));
    }

    void answer(const ServiceReply &reply)
    {
        // The first answer wins, which keeps a second response from being written to the same
        // connection.
        if (m_answered)
            return;
        m_answered = true;
        QByteArray out = "HTTP/1.1 " + QByteArray::number(reply.status) + ' ' + reasonPhrase(reply.status) + "\r\n";
        out += "date: " + wire_time::imfFixdate(wire_time::now()) + "\r\n";
        if (!reply.contentType.isEmpty())
            out += "content-type: " + reply.contentType + "\r\n";
        out += "content-length: " + QByteArray::number(reply.body.size()) + "\r\n";
        for (const auto &[key, value] : reply.headers)
            out += key + ": " + value + "\r\n";
        out += "connection: close\r\n\r\n" + reply.body;
        m_socket->write(out);
        // Qt closes the connection only after the pending bytes have been written, so the answer
        // isn't cut off.
        m_socket->disconnectFromHost();
    }

    // A client that leaves mid-body leaves nothing behind: the form removes its file.
    void dropped() { m_socket->deleteLater(); }

    QSslSocket *m_socket;
    QString m_storageDir;
    StorageUploadServer::Handler m_handler;
    QByteArray m_head;
    std::shared_ptr<ServiceRequest> m_request;
    std::shared_ptr<StreamedForm> m_form;
    qint64 m_remaining = 0;
    bool m_logBody = false;
    // Separate from m_answered, because the handler may reply long after the body has ended.
    bool m_complete = false;
    bool m_answered = false;
};

} // namespace

StorageUploadServer::StorageUploadServer(Handler handler, QObject *parent)
    : QObject(parent)
    , m_handler(std::move(handler))
{
}

// Returns false and fills *error only when the IPv4 listener fails, so `error` must not be null.
bool StorageUploadServer::listen(const QSslConfiguration &tls, QString storageDir, QString *error)
{
    m_storageDir = std::move(storageDir);
    auto *ipv4 = new QSslServer(this);
    ipv4->setSslConfiguration(tls);
    // Port 0 lets the system choose a free port, which the IPv6 listener then has to share.
    if (!ipv4->listen(QHostAddress::LocalHost, 0)) {
        *error = ipv4->errorString();
        delete ipv4;
        return false;
    }
    m_port = ipv4->serverPort();
    connect(ipv4, &QSslServer::pendingConnectionAvailable, this, [this, ipv4] { accept(ipv4); });
    auto *ipv6 = new QSslServer(this);
    ipv6->setSslConfiguration(tls);
    // IPv6 is optional: if the machine lacks it or the port is taken there, the service goes on
    // with IPv4 alone.
    if (ipv6->listen(QHostAddress::LocalHostIPv6, m_port))
        connect(ipv6, &QSslServer::pendingConnectionAvailable, this, [this, ipv6] { accept(ipv6); });
    else
        delete ipv6;
    return true;
}

void StorageUploadServer::accept(QSslServer *server)
{
    // Several connections may be waiting when the signal arrives, so the queue is emptied in one
    // go.
    while (server->hasPendingConnections()) {
        auto *socket = qobject_cast<QSslSocket *>(server->nextPendingConnection());
        if (!socket)
            continue;
        ++m_openConnections;
        // Counted down when the socket is destroyed, not when it disconnects, so m_openConnections
        // covers sockets still awaiting deletion.
        connect(socket, &QObject::destroyed, this, [this] { --m_openConnections; });
        new StorageConnection(socket, m_storageDir, m_handler);
    }
}
