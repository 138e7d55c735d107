#pragma once

#include "faults/fault_controls.h"
#include "faults/request_log.h"
#include "http/reply_sink.h"
#include "http/router.h"
#include "service_context.h"
#include "tls/tls_identity.h"

#include <QObject>
#include <QPointer>
#include <QTemporaryDir>

class QTcpSocket;

#include <chrono>
#include <functional>
#include <memory>

class QHttpServerRequest;
class QHttpServerResponder;
class QSslServer;
class ServiceHttpServer;
class StorageUploadServer;
class StreamedForm;

// The stand-in of the remote service: API, CDN and download host behind one TLS listener on
// loopback, told apart by path ("/user", "/secure"; "/media", "/assets"; "/windows"), and object
// storage ("/upload") on a second one that streams uploads to disk. Runs on the thread that owns it; tests use it in-process.
class LocalService : public QObject
{
    Q_OBJECT

public:
    struct Options
    {
        quint16 port = 0;          // 0: any free port
        bool seedSampleData = false;
        QString mediaCacheDir;     // where generated sample media are kept between runs
    };

    explicit LocalService(QObject *parent = nullptr);
    ~LocalService() override;

    bool start(const Options &options);
    bool start(quint16 port = 0) { return start(Options{port, false, {}}); }
    QString errorString() const { return m_error; }

    quint16 port() const { return m_port; }
    // "localhost:PORT", for CORVALEN_API_HOST, CORVALEN_CDN_HOST and CORVALEN_DOWNLOAD_HOST.
    QString hostAndPort() const;
    QString apiHost() const { return hostAndPort(); }
    QString cdnHost() const { return hostAndPort(); }
    QString downloadHost() const { return hostAndPort(); }
    QString baseUrl() const { return QStringLiteral("https://") + hostAndPort(); }

    QByteArray caCertificatePem() const { return m_tls.caCertificatePem(); }
    bool writeCaCertificate(const QString &path) const;

    RequestLog &requestLog() { return m_log; }
    FaultControls &faults() { return m_faults; }
    // Answers that wait: for a delay to pass, or held until released.
    qsizetype waitingAnswers() const { return m_waiting; }
    qsizetype heldAnswers() const { return m_held.size(); }
    void releaseHeldAnswers();
    // Object-storage connections a client holds open.
    qsizetype openStorageConnections() const;
    ServiceContext &state() { return m_context; }

    // Serves these bytes at this path (download host or anything else not routed otherwise).
    void serveFile(const QString &path, const QByteArray &bytes, const QByteArray &contentType);

    // A ready account; returns its user id (empty when the e-mail or username is taken).
    QString addUser(const QString &email, const QString &username, const QString &password);

    void setAccessTokenLifetime(std::chrono::seconds lifetime) { m_context.accounts.setAccessTokenLifetime(lifetime); }
    void setSignedCookieLifetime(std::chrono::seconds lifetime) { m_context.signedCookieLifetime = lifetime; }
    void expireAccessTokens() { m_context.accounts.expireAccessTokens(); }
    // The service's clock for the "date" header and every time it writes or compares: the
    // system's moved by `offset`, or stopped at a whole second. Reset when the service goes.
    void setClock(std::chrono::seconds offset, bool stopped = false) { wire_time::setClock(offset, stopped); }
    void setSendsDateHeader(bool sends) { m_context.sendDateHeader = sends; }

private:
    void onRequest(const QHttpServerRequest &request, QHttpServerResponder &&responder);
    void onStorageUpload(std::shared_ptr<ServiceRequest> request, std::shared_ptr<StreamedForm> form, ReplySink sink);
    // Logs the request, applies the faults, then sends `answerer`'s reply (or the fault's).
    void respond(const std::shared_ptr<ServiceRequest> &request, ReplySink sink, std::function<ServiceReply()> answerer);
    ServiceReply answer(ServiceRequest &request);
    static void send(QHttpServerResponder &responder, const ServiceReply &reply, bool withDate);
    static void streamFile(QTcpSocket *socket, const QString &path, qint64 offset, qint64 length, bool closeAfter);
    // A raw fault answer, at once or as a drip; a drip stops when the client goes.
    void writeRaw(const ReplySink &sink, const FaultRule &rule);

    TlsIdentity m_tls;
    ServiceContext m_context;
    Router m_router;
    RequestLog m_log;
    FaultControls m_faults;
    QPointer<QSslServer> m_tcp;
    std::unique_ptr<ServiceHttpServer> m_http;
    QPointer<StorageUploadServer> m_storage;
    // Where uploaded objects are kept; removed with the service.
    std::unique_ptr<QTemporaryDir> m_storageDir;
    QList<std::function<void()>> m_held;
    qsizetype m_waiting = 0;
    quint16 m_port = 0;
    QString m_error;
};
