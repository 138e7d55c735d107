// The Download button of the maximized view's state: the save dialog, the transfer from the
// CDN, its progress and the 2 s result.
#include "maximized_media_view_state.h"

#include "shared/services/api_client.h"
#include "shared/services/app_hosts.h"
#include "shared/utils/app_formatters.h"
#include "shared/utils/transfer_rate_sampler.h"
#include "shared/utils/unhandled_task.h"
#include "shared/widgets/save_dialog/save_dialog.h"

#include <QStandardPaths>

QString MaximizedMediaViewState::itemSizeText() const
{
    return AppFormatters::formatProgressByteValue(m_item.fileSizeBytes);
}

// Skipping an equal state keeps the progress signal, and every binding on it, quiet when a report
// changes nothing.
void MaximizedMediaViewState::setDownloadProgress(const DownloadProgressState &progress)
{
    if (progress == m_downloadProgress)
        return;
    m_downloadProgress = progress;
    emit downloadProgressChanged();
}

// The task starts at once, so by the time this returns runDownload has normally set its choosing
// flag and a further click stops at the guard.
void MaximizedMediaViewState::downloadMedia(QObject *context)
{
    if (m_isDownloading || m_isChoosingDownloadTarget)
        return;
    UnhandledTask::start(runDownload(context));
}

QCoro::Task<void> MaximizedMediaViewState::runDownload(QPointer<QObject> context)
{
    // The view can be closed during any wait below, so after each co_await this pointer is tested
    // first and members are reached only through it.
    QPointer<MaximizedMediaViewState> self(this);
    if (m_isDownloading || m_isChoosingDownloadTarget)
        co_return;
    // A second click while the dialog is open must not open another.
    m_isChoosingDownloadTarget = true;
    SaveDialogRequest ask;
    ask.title = QStringLiteral("Download Media");
    ask.suggestedName = proposedDownloadName(m_item.originalFilenameDisplay());
    ask.folder = QStandardPaths::writableLocation(QStandardPaths::DownloadLocation);
    ask.context = context;
    const std::optional<QString> chosen = co_await SaveDialog::ask(std::move(ask));
    if (!self)
        co_return;
    self->m_isChoosingDownloadTarget = false;
    // No value or an empty path means no target was chosen; since the choosing flag is already
    // cleared, the button works again.
    if (!chosen || chosen->isEmpty())
        co_return;

    const qint64 itemSize = self->m_item.fileSizeBytes;
    self->m_isDownloading = true;
    self->m_showDownloadResult = false;
    // Resets what an earlier download left behind. The stored size serves as the total until the
    // transfer reports one; a size below 1 counts as unknown and is shown as 0.
    self->setDownloadProgress({DownloadNotificationStatus::downloading, 0, 0, 0, itemSize >= 1 ? itemSize : 0});
    emit self->changed();

    const QUrl url(QStringLiteral("https://") + AppHosts::cdn() + u'/' + self->m_item.s3Key);
    // The header may still be unset when the lookup in prepareMediaArea has not finished or found
    // nothing. The one fetched here serves this download alone and is not stored in the member.
    std::optional<QString> cookie = self->m_mediaCookieHeader;
    if (!cookie) {
        const QString serverId = self->m_inputs.serverId;
        cookie = co_await ApiClient::getCloudfrontCookiesHeader(serverId);
        if (!self)
            co_return;
    }

    // Shared between the request and the member, so the destructor can cancel a transfer that is
    // still running after the view has gone.
    auto token = std::make_shared<MediaDownloadCancelToken>();
    self->m_downloadCancelToken = token;
    auto sampler = std::make_shared<TransferRateSampler>(TransferRateSampler::clockNow());
    MediaDownloadRequest request;
    request.url = url;
    request.cookie = cookie.value_or(QString());
    request.targetPath = *chosen;
    request.cancelToken = token;
    request.onProgress = [self, sampler, itemSize](qint64 received, qint64 reported) {
        if (!self)
            return;
        const double rate = sampler->onProgress(TransferRateSampler::clockNow(), received);
        // The reported total wins, then the stored size, then the bytes received so far. With
        // reported -1, a stored size of 5000 and 1250 received, the total is 5000 and the fraction
        // 0.25; with neither size known the fraction is 1.0 from the first byte.
        const qint64 total = reported >= 1 ? reported : (itemSize >= 1 ? itemSize : received);
        // The clamp covers a stored size that is too small: 1200 bytes received of 1000 would give
        // 1.2 and is held at 1.0.
        const double progress = total >= 1 ? std::clamp(double(received) / double(total), 0.0, 1.0) : 0.0;
        self->setDownloadProgress({DownloadNotificationStatus::downloading, progress, rate, received, total});
    };
    const MediaDownloadResult result = co_await MediaDownload::run(std::move(request));
    if (!self)
        co_return;

    const DownloadProgressState current = self->m_downloadProgress;
    if (result.complete) {
        // The last progress report may lag behind the end, so a finished transfer shows the full
        // total: 900 of 1000 becomes 1000 of 1000.
        const qint64 received = current.totalBytes >= 1 ? current.totalBytes : current.receivedBytes;
        self->setDownloadProgress(current.copyWith(DownloadNotificationStatus::complete, 1.0, received));
    } else {
        self->setDownloadProgress(current.copyWith(DownloadNotificationStatus::failed));
    }
    self->m_downloadCancelToken.reset();
    // m_isDownloading stays true while the result is shown, so clicks are ignored until
    // onDownloadResultTimer clears it.
    self->m_showDownloadResult = true;
    emit self->changed();
    emit self->downloadResultShown();
    self->m_downloadResultTimer->start();
}

void MaximizedMediaViewState::onDownloadResultTimer()
{
    emit downloadResultHidden();
    m_isDownloading = false;
    m_showDownloadResult = false;
    emit changed();
}
