#pragma once

#include "http/reply_sink.h"
#include "uploads/streamed_form.h"

#include <QObject>
#include <QPointer>
#include <QSslConfiguration>

#include <functional>
#include <memory>

class QSslServer;
class QSslSocket;

// The object-storage listener: its own TLS port on loopback, one POST per connection, the
// multipart body streamed to a file under `storageDir` as it arrives, so an upload of any size
// takes no more memory than a socket buffer. Once the body is in, the handler answers through
// the sink. Bodies up to `kLoggedBodyLimit` are also kept whole for the request log.
class StorageUploadServer : public QObject
{
    Q_OBJECT

public:
    static constexpr qint64 kLoggedBodyLimit = 4 * 1024 * 1024;

    using Handler = std::function<void(std::shared_ptr<ServiceRequest>, std::shared_ptr<StreamedForm>, ReplySink)>;

    StorageUploadServer(Handler handler, QObject *parent = nullptr);

    bool listen(const QSslConfiguration &tls, QString storageDir, QString *error);
    quint16 port() const { return m_port; }
    // Connections a client has open, answered or not.
    qsizetype openConnections() const { return m_openConnections; }

private:
    void accept(QSslServer *server);

    Handler m_handler;
    QString m_storageDir;
    quint16 m_port = 0;
    qsizetype m_openConnections = 0;
};
