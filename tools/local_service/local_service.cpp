/*
 * Runs an HTTPS service on the loopback addresses, with one listener for the API and CDN and
 * another for storage uploads. API requests and uploads to "/upload" go through respond(), which
 * logs them, takes their fault outcome and answers at once, after a delay or on release. The usual
 * API answer comes from answer(), which checks the token of "/secure" paths and then tries CDN
 * objects, fixed files and the router in that order. Replies leave through a ReplySink, whose
 * callbacks cope with a connection that has gone in the meantime.
 */
#include "local_service.h"

#include "accounts/me_routes.h"
#include "accounts/user_routes.h"
#include "cdn/cdn_routes.h"
#include "cdn/signed_cookie_routes.h"
#include "http/service_http_server.h"
#include "media/comment_routes.h"
#include "media/media_processing.h"
#include "media/media_routes.h"
#include "seed/sample_data.h"
#include "servers/member_routes.h"
#include "servers/server_routes.h"
#include "uploads/storage_routes.h"
#include "uploads/storage_upload_server.h"

#include <QDir>
#include <QFile>
#include <QHttpServerRequest>
#include <QHttpServerResponder>
#include <QSslSocket>
#include <QTcpSocket>
#include <QLoggingCategory>
#include <QMetaEnum>
#include <QSslServer>
#include <QTcpSocket>
#include <QTimer>

#include <mutex>

namespace {

// The filter in place before ours. Installing a filter replaces the old one, so ours has to call
// it.
QLoggingCategory::CategoryFilter g_previousLogFilter = nullptr;

// Qt's HTTP server prints whole requests, headers included, under its debug categories: access
// tokens, refresh cookies and signed cookies would reach the log. Requests are logged only
// through RequestLog, so those categories stay off whatever the logging rules say.
void keepServerRequestsOutOfTheLog()
{
    static std::once_flag once;
    // Installing twice would store our own filter as the previous one, and it would then call
    // itself without end.
    std::call_once(once, [] {
        g_previousLogFilter = QLoggingCategory::installFilter([](QLoggingCategory *category) {
            if (g_previousLogFilter)
                g_previousLogFilter(category);
            // This runs after the previous filter so that it has the last word on these
            // categories. The comparison covers the 13 characters of the prefix, so subcategories
            // count too; warnings and errors keep their setting.
            if (qstrncmp(category->categoryName(), "qt.httpserver", 13) == 0) {
                category->setEnabled(QtDebugMsg, false);
                category->setEnabled(QtInfoMsg, false);
            }
        });
    });
}

// Routes and fault rules compare the method as exact upper-case text, so these spellings must
// agree with theirs.
QByteArray methodText(QHttpServerRequest::Method method)
{
    using M = QHttpServerRequest::Method;
    switch (method) {
    case M::Get: return "GET";
    case M::Put: return "PUT";
    case M::Delete: return "DELETE";
    case M::Post: return "POST";
    case M::Head: return "HEAD";
    case M::Options: return "OPTIONS";
    case M::Patch: return "PATCH";
    case M::Connect: return "CONNECT";
    case M::Trace: return "TRACE";
    default: return "UNKNOWN";
    }
}

ServiceRequest toServiceRequest(const QHttpServerRequest &request)
{
    ServiceRequest result;
    const QUrl url = request.url();
    const QString encodedPath = url.path(QUrl::FullyEncoded);
    result.method = methodText(request.method());
    result.target = encodedPath.toUtf8();
    if (url.hasQuery())
        result.target += '?' + url.query(QUrl::FullyEncoded).toUtf8();
    // The path is split while still encoded: "/a%2Fb/c" gives the two segments "a/b" and "c",
    // where decoding first would give three.
    for (const QString &segment : encodedPath.split(QLatin1Char('/'), Qt::SkipEmptyParts))
        result.segments.append(QUrl::fromPercentEncoding(segment.toUtf8()));
    result.path = QUrl::fromPercentEncoding(encodedPath.toUtf8());
    // When a key is repeated in the query, the last value replaces the earlier ones.
    for (const auto &[key, value] : QUrlQuery(url).queryItems(QUrl::FullyDecoded))
        result.query.insert(key, value);
    result.headers = request.headers();
    result.body = request.body();
    return result;
}

} // namespace

LocalService::LocalService(QObject *parent)
    : QObject(parent)
{
    keepServerRequestsOutOfTheLog();
    m_context.processor = new MediaProcessor(m_context, this);
    // The router tries rules in the order they are added, so where two patterns fit the same
    // method and path, the earlier call here wins.
    addUserRoutes(m_router, m_context);
    addServerRoutes(m_router, m_context);
    addMemberRoutes(m_router, m_context);
    addMediaRoutes(m_router, m_context);
    addCommentRoutes(m_router, m_context);
    addMeRoutes(m_router, m_context);
    addSignedCookieRoutes(m_router, m_context);
}

LocalService::~LocalService()
{
    // The clock belongs to the process, so an offset or a stop set for this service would
    // otherwise carry over to the next one.
    wire_time::setClock(std::chrono::microseconds{0});
}

// Opens the listeners in dependent steps and returns false with m_error set when a required one
// fails. The certificate comes first because both servers use its configuration, and each port
// must be known before the host text made from it is stored in the context.
bool LocalService::start(const Options &options)
{
    if (!m_tls.generate()) {
        m_error = m_tls.errorString();
        return false;
    }
    const QSslConfiguration tls = m_tls.serverConfiguration();
    auto *ipv4 = new QSslServer(this);
    ipv4->setSslConfiguration(tls);
    if (!ipv4->listen(QHostAddress::LocalHost, options.port)) {
        m_error = ipv4->errorString();
        delete ipv4;
        return false;
    }
    // With port 0 in the options the system picks a free port, so the real one is read back;
    // hostAndPort() on the next line depends on it.
    m_port = ipv4->serverPort();
    m_context.host = hostAndPort();
    m_http = std::make_unique<ServiceHttpServer>(
        [this](const QHttpServerRequest &request, QHttpServerResponder &&responder) {
            onRequest(request, std::move(responder));
        });
    m_http->bind(ipv4);
    // "localhost" may resolve to ::1 first; answer there too when the machine has IPv6.
    auto *ipv6 = new QSslServer(this);
    ipv6->setSslConfiguration(tls);
    // IPv6 takes the port that IPv4 got, so one "localhost:port" fits both. Failing here is no
    // error: the service then runs on IPv4 alone.
    if (ipv6->listen(QHostAddress::LocalHostIPv6, m_port))
        m_http->bind(ipv6);
    else
        delete ipv6;
    m_storageDir = std::make_unique<QTemporaryDir>(QDir::tempPath() + QStringLiteral("/corvalen-storage-XXXXXX"));
    m_storage = new StorageUploadServer(
        [this](std::shared_ptr<ServiceRequest> request, std::shared_ptr<StreamedForm> form, ReplySink sink) {
            onStorageUpload(std::move(request), std::move(form), std::move(sink));
        },
        this);
    // An invalid directory skips listen(), which leaves m_error for the block below to fill from
    // the directory.
    if (!m_storageDir->isValid() || !m_storage->listen(tls, m_storageDir->path(), &m_error)) {
        if (m_error.isEmpty())
            m_error = m_storageDir->errorString();
        return false;
    }
    m_context.storageHost = QStringLiteral("localhost:%1").arg(m_storage->port());
    // Seeding comes last, when the context already holds both host texts.
    if (options.seedSampleData)
        seedSampleData(m_context, options.mediaCacheDir);
    return true;
}

QString LocalService::hostAndPort() const
{
    return QStringLiteral("localhost:%1").arg(m_port);
}

bool LocalService::writeCaCertificate(const QString &path) const
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    // A short write counts as failure, and flush() pushes buffered bytes out so that a late write
    // error is reported as well.
    return file.write(m_tls.caCertificatePem()) == m_tls.caCertificatePem().size() && file.flush();
}

void LocalService::serveFile(const QString &path, const QByteArray &bytes, const QByteArray &contentType)
{
    // answer() looks this up by decoded path and for GET only. Paths under "/media/" and
    // "/assets/" go to the CDN before this table is tried.
    m_context.files.insert(path, {bytes, contentType});
}

QString LocalService::addUser(const QString &email, const QString &username, const QString &password)
{
    QString id;
    // The caller gets an empty id for every outcome other than Created, with no reason given.
    if (m_context.accounts.registerAccount(email, username, password, &id) != AccountStore::RegisterResult::Created)
        return {};
    return id;
}

void LocalService::onRequest(const QHttpServerRequest &request, QHttpServerResponder &&responder)
{
    auto serviceRequest = std::make_shared<ServiceRequest>(toServiceRequest(request));
    // The responder can only be moved, while std::function needs callables it can copy, so the
    // callbacks share it. This also keeps it alive while an answer is held or delayed.
    auto held = std::make_shared<QHttpServerResponder>(std::move(responder));
    // Becomes null when the socket is destroyed, which is how a late answer learns that the client
    // has gone.
    QPointer<QTcpSocket> socket = held->socket();
    ReplySink sink{[held, self = QPointer<LocalService>(this)](const ServiceReply &reply) {
                       send(*held, reply, !self || self->m_context.sendDateHeader);
                   },
                   [socket] {
                       if (socket)
                           socket->abort();
                   },
                   [socket] { return !socket.isNull(); },
                   [socket](const QByteArray &bytes) {
                       if (socket)
                           socket->write(bytes);
                   },
                   [socket] {
                       // Unlike abort(), this lets bytes already queued go out before the
                       // connection closes.
                       if (socket)
                           socket->disconnectFromHost();
                   }};
    respond(serviceRequest, std::move(sink), [this, serviceRequest] { return answer(*serviceRequest); });
}

void LocalService::onStorageUpload(std::shared_ptr<ServiceRequest> request, std::shared_ptr<StreamedForm> form, ReplySink sink)
{
    // Other paths on the storage listener are logged and refused straight away, without using up
    // any fault rule.
    if (request->path != QLatin1String("/upload")) {
        m_log.record(*request);
        sink.send(ServiceReply::message(404, QStringLiteral("Not found.")));
        return;
    }
    // The closure shares ownership of the request and the form, so both last through a hold or a
    // delay.
    respond(request, std::move(sink), [this, request, form] {
        return acceptStorageUpload(m_context, m_context.uploads, *request, form.get());
    });
}

void LocalService::respond(const std::shared_ptr<ServiceRequest> &request, ReplySink sink, std::function<ServiceReply()> answerer)
{
    // Logging comes before the faults, so a request that is later dropped, held or delayed is on
    // record from its arrival.
    m_log.record(*request);
    const FaultOutcome fault = m_faults.take(request->method, request->path);
    std::optional<ServiceReply> early;
    // The answerer may change stored state, so it is not run early when a fault rule replaces its
    // reply.
    if (fault.answerOnArrival && !fault.answer)
        early = answerer();
    const qint64 cut = fault.cutAfterBytes;
    auto finish = [this, sink, answerer, answer = fault.answer, early, cut]() {
        // A client that left during the wait gets nothing, and unless the reply was made on
        // arrival, the answerer does not run either.
        if (!sink.alive())
            return;
        if (answer && answer->action == FaultRule::Action::Raw) {
            writeRaw(sink, *answer);
            return;
        }
        if (early) {
            sink.send(*early);
            return;
        }
        if (answer && answer->action == FaultRule::Action::Drop) {
            sink.abort();
            return;
        }
        // What remains here is a Status rule, as Raw and Drop have returned above. An empty body
        // also leaves out the content type.
        if (answer) {
            ServiceReply reply = answer->body.isEmpty() ? ServiceReply::empty(answer->status)
                                                        : ServiceReply::bytes(answer->status, answer->body, answer->contentType);
            for (const auto &[name, value] : answer->headers)
                reply.addHeader(name, value);
            sink.send(reply);
            return;
        }
        // Reached without a fault answer, and after any wait, so the reply shows the state at
        // sending time. A cut of -1 leaves it whole.
        ServiceReply reply = answerer();
        reply.cutAfter = cut;
        sink.send(reply);
    };
    if (!fault.held && fault.delay.count() == 0) {
        finish();
        return;
    }
    // Counts the request once from here until it is answered, through a hold and the delay that
    // may follow it.
    ++m_waiting;
    auto answerLater = [this, fault, finish]() {
        if (fault.delay.count() == 0) {
            --m_waiting;
            finish();
            return;
        }
        // The delay starts on release, not on arrival: a held request with a 200 ms delay is
        // answered 200 ms after releaseHeldAnswers(). With this object as the timer's context,
        // nothing fires after the service is destroyed.
        QTimer::singleShot(fault.delay, this, [this, finish] {
            --m_waiting;
            finish();
        });
    };
    if (fault.held)
        m_held.append(answerLater);
    else
        answerLater();
}

void LocalService::writeRaw(const ReplySink &sink, const FaultRule &rule)
{
    // Dripping needs both a size and an interval; if either is missing, the whole body goes out in
    // one write.
    if (rule.dripBytes <= 0 || rule.dripInterval.count() <= 0) {
        sink.writeRaw(rule.body);
        if (rule.closeAfter)
            sink.close();
        return;
    }
    auto *drip = new QTimer(this);
    drip->setInterval(rule.dripInterval);
    // Shared because the count must survive from one timer call to the next.
    auto sent = std::make_shared<qsizetype>(0);
    connect(drip, &QTimer::timeout, drip, [drip, sink, rule, sent] {
        if (!sink.alive()) {
            drip->deleteLater();
            return;
        }
        // mid() shortens the last piece: 10 bytes at 4 a time go out as 4, 4 and 2, the first
        // after one full interval. The third call reaches the end and stops the drip.
        const QByteArray piece = rule.body.mid(*sent, rule.dripBytes);
        *sent += piece.size();
        if (!piece.isEmpty())
            sink.writeRaw(piece);
        if (*sent >= rule.body.size()) {
            if (rule.closeAfter)
                sink.close();
            // The timer is running this very callback, so its deletion has to wait for the event
            // loop.
            drip->deleteLater();
        }
    });
    drip->start();
}

qsizetype LocalService::openStorageConnections() const
{
    // Before start() has made the storage server there is nothing to count.
    return m_storage ? m_storage->openConnections() : 0;
}

void LocalService::releaseHeldAnswers()
{
    // The list is emptied before any answer runs, so a request held during this loop waits for the
    // next release and does not disturb the iteration.
    const QList<std::function<void()>> held = std::exchange(m_held, {});
    for (const auto &answer : held)
        answer();
}

ServiceReply LocalService::answer(ServiceRequest &request)
{
    // The slash matters: "/secured" is not a protected path, while "/secure" itself is matched by
    // the second test.
    if (request.path.startsWith(QLatin1String("/secure/")) || request.path == QLatin1String("/secure")) {
        const QString token = QString::fromUtf8(request.header("authorization"));
        if (token.isEmpty())
            return ServiceReply::message(401, QStringLiteral("Missing access token."));
        const auto userId = m_context.accounts.userForAccessToken(token);
        if (!userId)
            return ServiceReply::message(401, QStringLiteral("Invalid or expired access token."));
        // Handlers rely on this for membership and ownership checks, so it must be set before the
        // router runs.
        request.userId = *userId;
    }
    if (request.path.startsWith(QLatin1String("/media/")) || request.path.startsWith(QLatin1String("/assets/")))
        return serveCdnObject(m_context, request);
    const auto file = m_context.files.constFind(request.path);
    // Another method on the same path falls through to the router.
    if (file != m_context.files.constEnd() && request.method == "GET")
        return ServiceReply::bytes(200, file->bytes, file->contentType);
    return m_router.dispatch(request);
}

void LocalService::send(QHttpServerResponder &responder, const ServiceReply &reply, bool withDate)
{
    const bool streamed = !reply.file.isEmpty();
    // The header states the full length even when the body will be cut, which lets the client
    // notice: with 1000 bytes and a cut at 300 it is told 1000, receives 300 and sees the
    // connection close.
    const qint64 length = streamed ? reply.fileLength : reply.body.size();
    responder.writeStatusLine(QHttpServerResponder::StatusCode(reply.status));
    if (withDate)
        responder.writeHeader("date", wire_time::imfFixdate(wire_time::now()));
    if (!reply.contentType.isEmpty())
        responder.writeHeader("content-type", reply.contentType);
    responder.writeHeader("content-length", QByteArray::number(length));
    for (const auto &[key, value] : reply.headers)
        responder.writeHeader(key, value);
    if (!streamed && reply.cutAfter < 0) {
        responder.writeBody(reply.body);
        return;
    }
    const qint64 sent = reply.cutAfter >= 0 ? std::min(reply.cutAfter, length) : length;
    if (!streamed) {
        responder.writeBody(reply.body.left(sent));
        if (QTcpSocket *socket = responder.socket())
            socket->disconnectFromHost();
        return;
    }
    // The empty body ends the header section; from here the file's bytes go directly to the
    // socket.
    responder.writeBody(QByteArray());
    streamFile(responder.socket(), reply.file, reply.fileOffset, sent, sent < length);
}

// Feeds a file to the connection a piece at a time, as fast as the client reads it, so that
// an object of any size goes out in bounded memory.
void LocalService::streamFile(QTcpSocket *socket, const QString &path, qint64 offset, qint64 length, bool closeAfter)
{
    if (!socket)
        return;
    auto file = std::make_shared<QFile>(path);
    // The status and length have already been sent, so an error reply is no longer possible and
    // the connection is broken off instead.
    if (!file->open(QIODevice::ReadOnly) || !file->seek(offset)) {
        socket->abort();
        return;
    }
    static constexpr qint64 piece = 256 * 1024;
    // Reading pauses once this much is waiting. One more piece may be added just below the limit,
    // so about 1.25 MiB is queued at most.
    static constexpr qint64 queued = 1024 * 1024;
    auto left = std::make_shared<qint64>(length);
    QPointer<QTcpSocket> guard(socket);
    // The pump must be able to end connections that are made only after it is built, so it shares
    // handles that are filled in later.
    auto connection = std::make_shared<QMetaObject::Connection>();
    // A TLS socket takes plain bytes at once and queues them encrypted: both queues count.
    const auto pending = [guard] {
        // The pump checks guard before calling this; it is dereferenced here without a test.
        const auto *tls = qobject_cast<QSslSocket *>(guard.data());
        return guard->bytesToWrite() + (tls ? tls->encryptedBytesToWrite() : 0);
    };
    auto encrypted = std::make_shared<QMetaObject::Connection>();
    auto pump = [guard, file, left, closeAfter, connection, encrypted, pending]() {
        if (!guard)
            return;
        while (*left > 0 && pending() < queued) {
            const QByteArray bytes = file->read(std::min(piece, *left));
            // The file ended before the promised length or could not be read. With the remaining
            // count at zero, a later call writes nothing more.
            if (bytes.isEmpty()) {
                *left = 0;
                guard->abort();
                return;
            }
            *left -= bytes.size();
            guard->write(bytes);
        }
        if (*left == 0) {
            // The socket may carry further replies, and their write signals must not call this
            // pump again.
            QObject::disconnect(*connection);
            QObject::disconnect(*encrypted);
            if (closeAfter)
                guard->disconnectFromHost();
        }
    };
    *connection = QObject::connect(socket, &QIODevice::bytesWritten, socket, pump);
    // bytesWritten can arrive while the encrypted queue is still full; without this second signal
    // nothing would resume the pump when that queue drains.
    if (auto *tls = qobject_cast<QSslSocket *>(socket))
        *encrypted = QObject::connect(tls, &QSslSocket::encryptedBytesWritten, tls, pump);
    // The first call fills the queue, since no write signal comes until something has been
    // written.
    pump();
}
