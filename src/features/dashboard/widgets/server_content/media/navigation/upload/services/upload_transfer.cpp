/*
 * Holds the state of one upload attempt for the views bound to it. Fields are assigned before the
 * signals go out, so a handler reads one consistent set.
 */
#include "features/dashboard/widgets/server_content/media/navigation/upload/services/upload_transfer.h"

UploadTransfer::~UploadTransfer()
{
    if (m_cancelToken)
        m_cancelToken->cancel();
}

void UploadTransfer::setPhase(bool uploading, bool transferring)
{
    m_isUploading = uploading;
    m_isTransferring = transferring;
    emit changed();
    emit progressChanged();
}

void UploadTransfer::setProgress(double progress, qint64 sent, qint64 total, double speed)
{
    m_uploadProgress = progress;
    m_bytesSent = sent;
    m_totalBytes = total;
    m_uploadSpeed = speed;
    emit progressChanged();
}

void UploadTransfer::reset()
{
    // The cancel token is left alone; the upload clears it separately.
    m_isUploading = false;
    m_isTransferring = false;
    m_uploadProgress = 0;
    m_bytesSent = 0;
    m_totalBytes = 0;
    m_uploadSpeed = 0;
    emit changed();
    emit progressChanged();
}
