/*
 * Posts one file to object storage as a multipart form and turns the outcome into a normal return
 * or an exception. The task checks the address, the token and the file, builds the bytes around
 * the file content, and gives them to a connection that runs until its finished signal. Token and
 * task share an abort callback, set once the connection has started and cleared after it finishes.
 * The outcome is then judged in order: cancel, time-out, other transport failure, status.
 */
#include "shared/services/uploads/storage_upload.h"

#include <QCoroSignal>
#include <algorithm>
#include <QFileInfo>
#include <QHostAddress>
#include <QPointer>
#include <QRandomGenerator>
#include <string>

#include "shared/services/http/http_error.h"
#include "shared/services/uploads/storage_connection.h"

namespace {

// Works on the UTF-8 bytes: dropping CR and LF keeps a name from ending its header line, and the
// backslash keeps a quote from ending the parameter, so a"b becomes a\"b. Multi-byte characters
// pass unchanged, as none of their bytes is ASCII.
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

// "boundary_.oOo._" and 24 random bytes in base64, the form Qt's multipart bodies use.
QByteArray multipartBoundary()
{
    // Six 32-bit values make the 24 bytes, a multiple of three, so the base64 is 32 characters
    // without '=' padding.
    quint32 random[6];
    QRandomGenerator::global()->fillRange(random);
    return "boundary_.oOo._" + QByteArray(reinterpret_cast<const char *>(random), sizeof(random)).toBase64();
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
    // The flag is never reset, so a cancelled token cannot serve another upload. post reads it
    // before starting and after the connection finishes; the callback only ends a running
    // connection early.
    m_cancelled = true;
    if (m_abort)
        m_abort();
}

QList<QPair<QString, QString>> StorageUpload::withContentType(QList<QPair<QString, QString>> fields, const QString &contentType)
{
    // A Content-Type already among the fields wins, even when it differs from the argument.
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
    // The extended form needs no quote escaping because it is percent-encoded: é.png adds
    // filename*=UTF-8''%C3%A9.png. Line breaks are removed first so that both forms carry the same
    // name.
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
    // Dropped data without a local file goes in the body as it is; a file is read as it is sent.
    const bool fromBytes = request.filePath.isEmpty() && !request.fileBytes.isEmpty();
    // Stays 0 for in-memory content, which travels inside head instead of being read from a file.
    qint64 fileSize = 0;
    if (!fromBytes) {
        const QFileInfo file(request.filePath);
        // A request with neither a path nor bytes also ends here.
        if (!file.isFile())
            throw HttpError(HttpError::Kind::Other, described, std::nullopt, QStringLiteral("the file cannot be read"));
        fileSize = file.size();
    }

    // The form as a multipart body: a part per field, the file part, the closing delimiter.
    const QByteArray boundary = multipartBoundary();
    QByteArray head;
    for (const auto &[name, value] : request.fields) {
        head += "--" + boundary + "\r\nContent-Disposition: form-data; name=\"" + quoted(name) + "\"\r\n\r\n";
        head += value.toUtf8() + "\r\n";
    }
    head += "--" + boundary + "\r\nContent-Disposition: " + fileDisposition(request.fileName) + "\r\n";
    head += "Content-Type: " + request.fileContentType + "\r\n\r\n";
    if (fromBytes)
        head += request.fileBytes;
    // The leading CRLF belongs to the delimiter, so the stored file gains no bytes.
    const QByteArray tail = "\r\n--" + boundary + "--\r\n";

    // Deleted later: the task resumes inside the connection's own signal.
    const auto later = [](QObject *object) { object->deleteLater(); };
    // The boundary is quoted because base64 may contain '/', which a bare parameter value may not.
    std::unique_ptr<StorageConnection, decltype(later)> connection(
        new StorageConnection(url, "multipart/form-data; boundary=\"" + boundary + '"', head,
                              fromBytes ? QString() : request.filePath, fileSize, tail,
                              std::move(progress)),
        later);
    if (!connection->start())
        throw HttpError(HttpError::Kind::Other, described, std::nullopt, QStringLiteral("the file cannot be read"));
    if (cancelToken) {
        // Queued: the cancel resumes this task, which must not run inside the canceller (a
        // form in its destructor).
        QPointer<StorageConnection> target = connection.get();
        // A token may outlive the connection; the QPointer turns null then and the callback does
        // nothing.
        cancelToken->m_abort = [target] {
            if (target)
                QMetaObject::invokeMethod(target, &StorageConnection::cancel, Qt::QueuedConnection);
        };
    }
    // The signal is connected only here, so a finished emitted inside start() would be missed and
    // the task would wait forever.
    co_await qCoro(connection.get(), &StorageConnection::finished);
    if (cancelToken)
        cancelToken->m_abort = nullptr;

    // The token is checked as well because a queued cancel can arrive after the answer; the upload
    // then counts as cancelled whatever the status.
    if (connection->outcome() == StorageConnection::Outcome::Cancelled || (cancelToken && cancelToken->isCancelled()))
        throw HttpError(HttpError::Kind::Cancelled, described, std::nullopt);
    if (connection->outcome() == StorageConnection::Outcome::TimedOut)
        throw HttpError(HttpError::Kind::Timeout, described, std::nullopt, connection->errorString());
    if (connection->outcome() != StorageConnection::Outcome::Answered)
        throw HttpError(HttpError::Kind::Connection, described, std::nullopt, connection->errorString());
    HttpResponse response = connection->response();
    // Three results: 403 raises HttpError with the response attached, 200 passes this test but
    // raises StorageStatusError below, and 201 or 204 returns normally.
    if (response.statusCode < 200 || response.statusCode > 299)
        throw HttpError(HttpError::Kind::BadResponse, described, std::move(response));
    if (response.statusCode != 201 && response.statusCode != 204)
        throw StorageStatusError(response.statusCode);
}
