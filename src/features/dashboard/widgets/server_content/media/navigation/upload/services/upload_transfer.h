#pragma once

#include <QObject>
#include <QString>
#include <memory>

#include "shared/services/uploads/storage_upload.h"

// What one upload form shows of its running attempt, written by the upload pipeline. The
// pipeline holds it weakly: once the form is gone the attempt only cleans up.
class UploadTransfer : public QObject
{
    Q_OBJECT
    Q_PROPERTY(bool isUploading READ isUploading NOTIFY changed)
    Q_PROPERTY(bool isTransferring READ isTransferring NOTIFY changed)
    Q_PROPERTY(double uploadProgress READ uploadProgress NOTIFY progressChanged)
    Q_PROPERTY(qint64 bytesSent READ bytesSent NOTIFY progressChanged)
    Q_PROPERTY(qint64 totalBytes READ totalBytes NOTIFY progressChanged)
    Q_PROPERTY(double uploadSpeed READ uploadSpeed NOTIFY progressChanged)

public:
    using QObject::QObject;
    // Closing the form stops its storage request.
    ~UploadTransfer() override;

    bool isUploading() const { return m_isUploading; }
    bool isTransferring() const { return m_isTransferring; }
    double uploadProgress() const { return m_uploadProgress; }
    qint64 bytesSent() const { return m_bytesSent; }
    qint64 totalBytes() const { return m_totalBytes; }
    double uploadSpeed() const { return m_uploadSpeed; }

    void setPhase(bool uploading, bool transferring);
    void setProgress(double progress, qint64 sent, qint64 total, double speed);
    void reset();

    const std::shared_ptr<StorageUploadCancelToken> &cancelToken() const { return m_cancelToken; }
    void setCancelToken(std::shared_ptr<StorageUploadCancelToken> token) { m_cancelToken = std::move(token); }

    // The form's showNotification with the error type, and its onUploaded.
    void reportError(const QString &message) { emit errorReported(message); }
    void reportUploaded(const QString &mediaContext, const QString &mediaId) { emit uploaded(mediaContext, mediaId); }

signals:
    // The phase; a phase change or a reset also announces the progress figures.
    void changed();
    // The progress figures only: sent on every storage progress event.
    void progressChanged();
    void errorReported(const QString &message);
    void uploaded(const QString &mediaContext, const QString &mediaId);

private:
    bool m_isUploading = false;
    bool m_isTransferring = false;
    double m_uploadProgress = 0;
    qint64 m_bytesSent = 0;
    qint64 m_totalBytes = 0;
    double m_uploadSpeed = 0;
    std::shared_ptr<StorageUploadCancelToken> m_cancelToken;
};
