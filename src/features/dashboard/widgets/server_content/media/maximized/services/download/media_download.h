#pragma once

#include <QCoroTask>
#include <QNetworkReply>
#include <QPointer>
#include <QString>
#include <QUrl>

#include <functional>
#include <memory>
#include <optional>

// Stops a running download from outside (the view that started it closing).
class MediaDownloadCancelToken
{
public:
    void cancel();
    bool isCancelled() const { return m_cancelled; }

private:
    friend class MediaDownload;
    bool m_cancelled = false;
    QPointer<QNetworkReply> m_reply;
};

struct MediaDownloadRequest
{
    QUrl url;
    // Sent as the "Cookie" header when not empty; nothing else authenticates the request.
    QString cookie;
    QString targetPath;
    std::shared_ptr<MediaDownloadCancelToken> cancelToken;
    // (received, total as the reply gives it, -1 when unknown)
    std::function<void(qint64, qint64)> onProgress;
};

struct MediaDownloadResult
{
    std::optional<int> status;
    bool complete = false;
    qint64 received = 0;
};

// One file from the CDN to disk, through a client of its own (no API address, no time-outs,
// no authentication). The bytes go to a temporary file in the target's folder as they arrive,
// a bounded amount at a time, and replace the target only after a 2xx reply that delivered
// every byte it announced; anything else (an error status, a cut, a write failure, a cancel)
// removes the temporary file and leaves an existing target as it was. A target folder that
// cannot be written fails before any request.
class MediaDownload
{
public:
    // What the network thread may hold ahead of the file: enough that it decrypts the next
    // blocks while this thread writes the last ones.
    static constexpr qint64 readBufferBytes = 4 << 20;
    static QCoro::Task<MediaDownloadResult> run(MediaDownloadRequest request);
};
