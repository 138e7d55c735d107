#pragma once

#include <QByteArray>
#include <QFile>
#include <QObject>
#include <QSslSocket>
#include <QString>
#include <QUrl>
#include <chrono>
#include <functional>

#include "shared/services/http/http_request.h"
#include "shared/services/uploads/storage_reply_reader.h"
#include "shared/utils/clock_timer.h"

// One POST of a multipart body to object storage over a connection of its own: no base
// address, default headers, cookies, authorization, redirects or time-outs. The body is the
// in-memory head (the fields and the file part's headers), the file read from disk 256 KiB
// at a time while the socket drains (none for an empty path), and the closing
// delimiter. The answer must keep coming: no byte either way for a minute, or a head begun
// and not ended in a minute, times the upload out (on the ClockTimer's source, which tests
// step). Qt's network access
// would hand such a body to its worker thread 16 KiB per round trip between the threads,
// which costs more than the transfer itself.
class StorageConnection : public QObject
{
    Q_OBJECT

public:
    enum class Outcome { Pending, Answered, Failed, Cancelled, TimedOut };
    static constexpr std::chrono::milliseconds answerTimeout{60000};
    using Progress = std::function<void(qint64 sent, qint64 total)>;

    StorageConnection(QUrl url, QByteArray contentType, QByteArray bodyHead, QString filePath, qint64 fileSize,
                      QByteArray bodyTail, Progress progress, QObject *parent = nullptr);

    // False when the file cannot be opened; nothing is sent then.
    bool start();
    // Drops the connection; finished() follows with Outcome::Cancelled.
    void cancel();

    Outcome outcome() const { return m_outcome; }
    // The answer once the outcome is Answered.
    const HttpResponse &response() const { return m_response; }
    QString errorString() const { return m_error; }

signals:
    void finished();

private:
    void sendRequestHead();
    void pump();
    bool queue(QByteArrayView bytes);
    void countWritten(qint64 bytes);
    void readReply();
    void handleReader(StorageReplyReader::State state);
    void closed();
    void socketFailed();
    void timedOut(const QString &what);
    void fail(const QString &error);
    void finish(Outcome outcome);

    QUrl m_url;
    QByteArray m_contentType;
    QByteArray m_bodyHead;
    QByteArray m_bodyTail;
    QFile m_file;
    qint64 m_fileSize;
    Progress m_progress;
    QSslSocket m_socket;

    qint64 m_requestHeadSize = 0;
    qint64 m_queued = 0;   // bytes handed to the socket
    qint64 m_written = 0;  // of them, encrypted or sent
    qint64 m_reported = -1;
    qint64 m_fileQueued = 0;
    bool m_tailQueued = false;
    QByteArray m_chunk;

    StorageReplyReader m_reader;
    ClockTimer m_idle;
    ClockTimer m_headDeadline;
    HttpResponse m_response;
    Outcome m_outcome = Outcome::Pending;
    QString m_error;
};
