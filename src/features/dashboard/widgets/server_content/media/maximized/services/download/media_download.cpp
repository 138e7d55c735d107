#include "features/dashboard/widgets/server_content/media/maximized/services/download/media_download.h"

#include <QCoroNetworkReply>
#include <QNetworkAccessManager>
#include <QNetworkRequest>
#include <QSaveFile>

void MediaDownloadCancelToken::cancel()
{
    m_cancelled = true;
    // Queued: the owner cancels from its destructor, and the aborted reply resumes the
    // download's caller, which must find its owner gone rather than half destroyed.
    if (m_reply)
        QMetaObject::invokeMethod(m_reply, &QNetworkReply::abort, Qt::QueuedConnection);
}

QCoro::Task<MediaDownloadResult> MediaDownload::run(MediaDownloadRequest request)
{
    MediaDownloadResult result;
    auto file = std::make_shared<QSaveFile>(request.targetPath);
    if (!file->open(QIODevice::WriteOnly))
        co_return result;
    if (request.cancelToken && request.cancelToken->isCancelled()) {
        file->cancelWriting();
        co_return result;
    }

    QNetworkAccessManager client;
    QNetworkRequest get(request.url);
    // The signed cookie is all the CDN takes; the client's own jar stays out of it.
    get.setAttribute(QNetworkRequest::CookieLoadControlAttribute, QNetworkRequest::Manual);
    get.setAttribute(QNetworkRequest::CookieSaveControlAttribute, QNetworkRequest::Manual);
    if (!request.cookie.isEmpty())
        get.setRawHeader("Cookie", request.cookie.toUtf8());
    QNetworkReply *reply = client.get(get);
    reply->setReadBufferSize(readBufferBytes);
    if (request.cancelToken)
        request.cancelToken->m_reply = reply;

    auto received = std::make_shared<qint64>(0);
    auto writeFailed = std::make_shared<bool>(false);
    const auto drain = [reply, file, received, writeFailed] {
        while (reply->bytesAvailable() > 0 && !*writeFailed) {
            // Asking for exactly what the reply holds takes its block as it came from the
            // network thread, without copying it into a new buffer.
            const QByteArray chunk = reply->read(reply->bytesAvailable());
            if (chunk.isEmpty())
                break;
            if (file->write(chunk) != chunk.size()) {
                *writeFailed = true;
                reply->abort();
                return;
            }
            *received += chunk.size();
        }
    };
    QObject::connect(reply, &QNetworkReply::readyRead, reply, drain);
    const std::function<void(qint64, qint64)> onProgress = request.onProgress;
    if (onProgress) {
        QObject::connect(reply, &QNetworkReply::downloadProgress, reply,
                         [onProgress](qint64 done, qint64 total) { onProgress(done, total); });
    }

    co_await qCoro(reply).waitForFinished(std::chrono::milliseconds(-1));
    drain();
    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    if (status.isValid())
        result.status = status.toInt();
    result.received = *received;
    const QVariant announced = reply->header(QNetworkRequest::ContentLengthHeader);
    const bool whole = !announced.isValid() || announced.toLongLong() == *received;
    const bool cancelled = request.cancelToken && request.cancelToken->isCancelled();
    const bool ok = reply->error() == QNetworkReply::NoError && result.status && *result.status >= 200 && *result.status <= 299
                    && whole && !*writeFailed && !cancelled;
    reply->deleteLater();
    if (ok && file->commit())
        result.complete = true;
    else
        file->cancelWriting();
    co_return result;
}
