#pragma once

#include <QByteArray>
#include <QCoroTask>
#include <QList>
#include <QPair>
#include <QString>
#include <QUrl>
#include <functional>
#include <memory>
#include <stdexcept>

// Stops a running storage POST from outside (its form was closed). Cancelling before the
// POST starts makes it fail at once.
class StorageUploadCancelToken
{
public:
    void cancel();
    bool isCancelled() const { return m_cancelled; }

private:
    friend class StorageUpload;
    bool m_cancelled = false;
    std::function<void()> m_abort;
};

// One pre-signed multipart POST straight to object storage: the signed fields in the given
// order, then the file part "file" streamed from disk, or from `fileBytes` when there
// is no path. Shared by every upload that gets pre-signed fields from the API.
struct StorageUploadRequest
{
    QString url;
    QList<QPair<QString, QString>> fields;
    QString filePath;
    QString fileName;          // the name the part carries
    QByteArray fileContentType;
    QByteArray fileBytes;      // the content, sent when filePath is empty
};

// Storage answered in 200-299 but not with 201 or 204: it did not take the file. The text is
// "Upload to S3 failed: HTTP " and the status.
class StorageStatusError : public std::runtime_error
{
public:
    explicit StorageStatusError(int status);
};

class StorageUpload
{
public:
    using Progress = std::function<void(qint64 sent, qint64 total)>;

    // Sends on a client of its own: no base address, default headers, cookies, authorization
    // or time-outs. Ends normally on 201 or 204 only: raises StorageStatusError for another
    // 2xx; HttpError for any other status, a transport failure, a cancel (Kind::Cancelled), a
    // URL that is not absolute https (http only to loopback) or a file that cannot be opened
    // (Kind::Other).
    static QCoro::Task<void> post(StorageUploadRequest request, std::shared_ptr<StorageUploadCancelToken> cancelToken,
                                  Progress progress);

    // The signed fields in reply order, with "Content-Type" appended when that exact key is absent.
    static QList<QPair<QString, QString>> withContentType(QList<QPair<QString, QString>> fields, const QString &contentType);
    static bool isAcceptedUrl(const QUrl &url);
    // The file part's Content-Disposition: quotes and backslashes escaped, CR and LF dropped,
    // and a non-ASCII name also as an RFC 5987 filename*.
    static QByteArray fileDisposition(const QString &fileName);
};
