#include "shared/services/uploads/storage_upload.h"

#include <QCoroNetworkReply>
#include <algorithm>
#include <QFile>
#include <QHostAddress>
#include <QHttpMultiPart>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <string>

#include "shared/services/http/http_client.h"
#include "shared/services/http/http_error.h"

namespace {

QByteArray quoted(const QString &text)
{
    QByteArray out;
    for (const char c : text.toUtf8()) {
        if (c == '\r' || c == '\n')
            continue;
        if (c == '"' || c == '\\')
            out.append('\\');
        out.append(c);
    }
    return out;
}

bool isLoopbackHost(const QString &host)
{
    if (host.compare(QLatin1String("localhost"), Qt::CaseInsensitive) == 0)
        return true;
    const QHostAddress address(host);
    return !address.isNull() && address.isLoopback();
}

} // namespace

void StorageUploadCancelToken::cancel()
{
    m_cancelled = true;
    if (m_abort)
        m_abort();
}

QList<QPair<QString, QString>> StorageUpload::withContentType(QList<QPair<QString, QString>> fields, const QString &contentType)
{
    const bool hasContentType = std::any_of(fields.cbegin(), fields.cend(),
                                            [](const auto &field) { return field.first == QLatin1String("Content-Type"); });
    if (!hasContentType)
        fields.append({QStringLiteral("Content-Type"), contentType});
    return fields;
}

bool StorageUpload::isAcceptedUrl(const QUrl &url)
{
    if (!url.isValid() || url.isRelative() || url.host().isEmpty())
        return false;
    if (url.scheme() == QLatin1String("https"))
        return true;
    return url.scheme() == QLatin1String("http") && isLoopbackHost(url.host());
}

QByteArray StorageUpload::fileDisposition(const QString &fileName)
{
    QByteArray disposition = "form-data; name=\"file\"; filename=\"" + quoted(fileName) + '"';
    bool ascii = true;
    for (const QChar c : fileName)
        ascii = ascii && c.unicode() < 0x80;
    if (!ascii) {
        QString clean = fileName;
        clean.remove(QLatin1Char('\r')).remove(QLatin1Char('\n'));
        disposition += "; filename*=UTF-8''" + clean.toUtf8().toPercentEncoding();
    }
    return disposition;
}

StorageStatusError::StorageStatusError(int status)
    : std::runtime_error("Upload to S3 failed: HTTP " + std::to_string(status))
{
}

QCoro::Task<void> StorageUpload::post(StorageUploadRequest request, std::shared_ptr<StorageUploadCancelToken> cancelToken,
                                      Progress progress)
{
    const QUrl url(request.url);
    // What an error names: the address without its query, which may carry credentials.
    HttpRequest described{"POST", url.adjusted(QUrl::RemoveQuery | QUrl::RemoveUserInfo).toString(), {}, std::nullopt, {}};
    if (!isAcceptedUrl(url))
        throw HttpError(HttpError::Kind::Other, described, std::nullopt, QStringLiteral("not an https upload address"));
    if (cancelToken && cancelToken->isCancelled())
        throw HttpError(HttpError::Kind::Cancelled, described, std::nullopt);

    auto *form = new QHttpMultiPart(QHttpMultiPart::FormDataType);
    std::unique_ptr<QHttpMultiPart> formOwner(form);
    for (const auto &[name, value] : request.fields) {
        QHttpPart part;
        part.setRawHeader("Content-Disposition", "form-data; name=\"" + quoted(name) + '"');
        part.setBody(value.toUtf8());
        form->append(part);
    }
    auto *file = new QFile(request.filePath, form);
    if (!file->open(QIODevice::ReadOnly))
        throw HttpError(HttpError::Kind::Other, described, std::nullopt, QStringLiteral("the file cannot be read"));
    QHttpPart filePart;
    filePart.setRawHeader("Content-Disposition", fileDisposition(request.fileName));
    filePart.setRawHeader("Content-Type", request.fileContentType);
    filePart.setBodyDevice(file);
    form->append(filePart);

    // Both go later: the task may resume inside the reply's own abort().
    const auto later = [](QObject *object) { object->deleteLater(); };
    std::unique_ptr<QNetworkAccessManager, decltype(later)> network(new QNetworkAccessManager, later);
    network->setCookieJar(nullptr);
    network->setRedirectPolicy(QNetworkRequest::ManualRedirectPolicy);
    QNetworkRequest networkRequest(url);
    networkRequest.setAttribute(QNetworkRequest::CookieLoadControlAttribute, QNetworkRequest::Manual);
    networkRequest.setAttribute(QNetworkRequest::CookieSaveControlAttribute, QNetworkRequest::Manual);
    networkRequest.setTransferTimeout(0);

    std::unique_ptr<QNetworkReply, decltype(later)> reply(network->post(networkRequest, form), later);
    formOwner.release()->setParent(reply.get());
    if (progress) {
        QObject::connect(reply.get(), &QNetworkReply::uploadProgress, reply.get(),
                         [progress](qint64 sent, qint64 total) { progress(sent, total); });
    }
    if (cancelToken) {
        // Queued: the abort resumes this task, which must not run inside the canceller (a form
        // in its destructor) nor delete the reply inside its own abort().
        QPointer<QNetworkReply> target = reply.get();
        cancelToken->m_abort = [target] {
            if (target)
                QMetaObject::invokeMethod(target, &QNetworkReply::abort, Qt::QueuedConnection);
        };
    }
    co_await reply.get();
    if (cancelToken)
        cancelToken->m_abort = nullptr;

    if (cancelToken && cancelToken->isCancelled())
        throw HttpError(HttpError::Kind::Cancelled, described, std::nullopt);
    if (!reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).isValid())
        throw HttpError(HttpError::Kind::Connection, described, std::nullopt, reply->errorString());
    HttpResponse response = HttpClient::responseOf(*reply);
    if (response.statusCode < 200 || response.statusCode > 299)
        throw HttpError(HttpError::Kind::BadResponse, described, std::move(response));
    if (response.statusCode != 201 && response.statusCode != 204)
        throw StorageStatusError(response.statusCode);
}
