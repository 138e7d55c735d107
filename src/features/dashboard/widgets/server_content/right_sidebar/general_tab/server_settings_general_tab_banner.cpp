/*
 * Runs the banner area of the General tab: it takes a chosen or dropped image, previews it,
 * uploads it, and reads or deletes the banner the server holds. A file passes through
 * takeBannerFile and setSelectedBanner into the preview phase, uploadBanner sends it, and
 * fetchBanner reads back the result. These steps share the phase, the banner data and the selected
 * image, and announce changes with bannerChanged. The tab can close during a request, so the
 * coroutines test a QPointer to it after waiting and before touching members. The loading and
 * uploading flags turn away new choices meanwhile.
 */
#include "features/dashboard/widgets/server_content/right_sidebar/general_tab/server_settings_general_tab_content_state.h"

#include <QFileInfo>
#include <QQuickItem>

#include "features/dashboard/screens/dashboard_requests.h"
#include "features/dashboard/screens/dashboard_screen_state.h"
#include "features/dashboard/services/uploads/presigned_media_upload.h"
#include "features/dashboard/widgets/central_menu/central_menu_state.h"
#include "features/dashboard/widgets/server_content/media/navigation/upload/models/supported_media.h"
#include "shared/services/app_hosts.h"
#include "shared/services/http/http_error.h"
#include "shared/utils/unhandled_task.h"

namespace {

// The two contexts are not interchangeable: a file's type is checked against the first, while the
// upload request carries the second.
const QString bannerImageContext = QStringLiteral("server-image");
const QString bannerUploadContext = QStringLiteral("server-banner");

// The text of a failure: the reply's "message" of an HTTP error, else `fallback`; a failure the
// client raised reads "Exception: " and its text.
QString failureText(const std::exception_ptr &error, const QString &fallback)
{
    // Rethrowing sorts the failure by type. HttpError comes before the general handler so that the
    // reply's own text is used.
    try {
        std::rethrow_exception(error);
    } catch (const HttpError &httpError) {
        return httpError.replyMessage().value_or(fallback);
    } catch (const std::exception &other) {
        return QStringLiteral("Exception: ") + QString::fromUtf8(other.what());
    } catch (...) {
    }
    return fallback;
}

// Thrown when the chosen file has vanished before the upload. It does not derive from
// std::exception, so failureText ends at its last handler and the user reads the fallback text.
class FileGone
{
};

// The pointer is passed by value, so the coroutine's frame owns a copy that stays valid after the
// lambda that started it is gone.
QCoro::Task<void> deleteBannerOf(QPointer<ServerSettingsGeneralTabContentState> tab)
{
    if (tab)
        co_await tab->handleDeleteBanner();
}

} // namespace

QStringList ServerSettingsGeneralTabContentState::bannerNameFilters()
{
    return {QStringLiteral("Images (") + SupportedMediaLists::nameFilterPatterns(SupportedMediaLists::extensions(bannerImageContext))
            + QLatin1Char(')')};
}

QString ServerSettingsGeneralTabContentState::unsupportedBannerText()
{
    return QStringLiteral("Unsupported file type. Supported banner types: ") + SupportedMediaLists::typesText(bannerImageContext);
}

QString ServerSettingsGeneralTabContentState::thumbnailUrl(const std::optional<ServerBannerData> &banner)
{
    // An empty result stands for "nothing to show", both without a banner and for a banner that
    // has no thumbnail yet.
    if (!banner || !banner->thumbnailS3Key || banner->thumbnailS3Key->isEmpty())
        return {};
    return QStringLiteral("https://") + AppHosts::cdn() + QLatin1Char('/') + *banner->thumbnailS3Key;
}

ServerSettingsGeneralTabContentState::BannerContent ServerSettingsGeneralTabContentState::bannerContent() const
{
    // The order matters: loading hides everything else, and a real thumbnail wins over the chosen
    // image, which stays selected after an upload.
    if (m_isLoadingBanner)
        return BannerContent::Loading;
    if (m_bannerPhase == ServerBannerPhase::BannerExists && !bannerThumbnailUrl().isEmpty())
        return BannerContent::Thumbnail;
    if (m_bannerPhase == ServerBannerPhase::NoBanner)
        return BannerContent::Placeholder;
    // A preview, or a banner whose thumbnail is not made yet: the chosen image when there is one.
    return m_selectedBannerBytes.isEmpty() && m_selectedBannerPath.isEmpty() ? BannerContent::Placeholder : BannerContent::Selected;
}

bool ServerSettingsGeneralTabContentState::showsRightBadge() const
{
    // A preview shows its badge even during a load, whereas an existing banner gets one only once
    // loading has ended.
    return isPreviewingBanner() || (!m_isLoadingBanner && m_bannerPhase == ServerBannerPhase::BannerExists);
}

bool ServerSettingsGeneralTabContentState::rightBadgeIsCancel() const
{
    if (isPreviewingBanner())
        return true;
    // With no banner the flag decides, which lets the badge fade out after a deletion without
    // changing its word.
    return m_bannerPhase == ServerBannerPhase::NoBanner && m_showCancelLabel;
}

void ServerSettingsGeneralTabContentState::notify(const QString &message, NotificationType::Value type)
{
    if (m_dialog)
        m_dialog->showDialogNotification(message, type);
}

QCoro::Task<std::optional<ServerBannerData>> ServerSettingsGeneralTabContentState::loadBanner()
{
    QPointer<ServerSettingsGeneralTabContentState> self(this);
    // Holding the shared pointer keeps the request objects alive across the wait, even if the
    // dialog goes away.
    const std::shared_ptr<const DashboardRequests> requests = m_dialog ? m_dialog->requests() : nullptr;
    if (!requests)
        co_return std::nullopt;
    const QString serverId = m_serverId;
    std::optional<ServerBannerData> banner;
    // Tells a reply without a banner from a failed request. Both leave `banner` empty, but only a
    // reply may change what the dashboard shows.
    bool answered = false;
    try {
        const auto reply = co_await requests->getServerBannerService.request(serverId);
        if (reply.statusCode == 200)
            banner = reply.data.banner;
        answered = true;
    } catch (...) {
        // No banner, silently.
    }
    // The tab has closed or now shows another server, so its members must not take this reply. The
    // caller still gets the banner, which uploadBanner passes to the dashboard.
    if (!self || serverId != m_serverId)
        co_return banner;
    m_bannerData = banner;
    // A chosen image that waits for upload keeps its phase.
    if (m_bannerPhase != ServerBannerPhase::BannerPreview) {
        m_bannerPhase = banner ? ServerBannerPhase::BannerExists : ServerBannerPhase::NoBanner;
        // Right after a deletion the fading badge keeps reading "Delete" until its timer.
        if (banner || !m_cancelLabelTimer.isActive())
            m_showCancelLabel = !banner;
    }
    emit bannerChanged();
    // During an upload the dashboard is left to uploadBanner, which may give it the local file
    // instead. An unchanged address is not sent again.
    if (answered && !m_isUploadingBanner && m_dialog) {
        const QString url = thumbnailUrl(banner);
        if (url != m_dialog->bannerUrl() && m_dialog->dashboard())
            m_dialog->dashboard()->updateServerBanner(serverId, url.isEmpty() ? std::nullopt : std::optional<QString>(url));
    }
    co_return banner;
}

QCoro::Task<std::optional<ServerBannerData>> ServerSettingsGeneralTabContentState::fetchBanner()
{
    QPointer<ServerSettingsGeneralTabContentState> self(this);
    m_isLoadingBanner = true;
    emit bannerChanged();
    std::optional<ServerBannerData> banner = co_await loadBanner();
    // Only the flag needs a living tab; the banner is returned either way.
    if (self) {
        m_isLoadingBanner = false;
        emit bannerChanged();
    }
    co_return banner;
}

void ServerSettingsGeneralTabContentState::pressBannerButton()
{
    if (m_bannerPhase == ServerBannerPhase::BannerPreview)
        UnhandledTask::start(uploadBanner());
    else
        onChooseBannerPressed();
}

void ServerSettingsGeneralTabContentState::onChooseBannerPressed()
{
    if (m_isLoadingBanner || m_isUploadingBanner)
        return;
    // Only asks for a file dialog; the choice itself enters through chooseBanner.
    emit chooseBannerFileRequested();
}

void ServerSettingsGeneralTabContentState::chooseBanner(const QUrl &file)
{
    // Tested again here because a load or an upload can begin while the file dialog is open.
    if (m_isLoadingBanner || m_isUploadingBanner || file.isEmpty())
        return;
    takeBannerFile(file, {});
}

void ServerSettingsGeneralTabContentState::setDraggingBanner(bool dragging)
{
    // Only the start of a drag is refused. Its end must get through, or the highlight would stick
    // when a load begins in mid-drag.
    if (dragging && (m_isLoadingBanner || m_isUploadingBanner))
        return;
    if (m_isDraggingBanner == dragging)
        return;
    m_isDraggingBanner = dragging;
    emit bannerChanged();
}

QString ServerSettingsGeneralTabContentState::bannerDropFormat(const QList<QUrl> &files) const
{
    // Names the format to read from the drop when its first item has no local path. A local file
    // gives an empty string, since it is read from disk, and so does an unsupported type.
    if (files.isEmpty() || !files.first().toLocalFile().isEmpty())
        return {};
    const SupportedMedia *info = getMediaInfo(files.first().fileName().toLower());
    return info && info->mediaContext == bannerImageContext ? info->contentType : QString();
}

void ServerSettingsGeneralTabContentState::dropBanner(const QList<QUrl> &files, const QByteArray &data)
{
    if (m_isLoadingBanner || m_isUploadingBanner)
        return;
    m_isDraggingBanner = false;
    emit bannerChanged();
    // Only the first item counts; the others are ignored without a word.
    if (!files.isEmpty())
        takeBannerFile(files.first(), data);
}

void ServerSettingsGeneralTabContentState::takeBannerFile(const QUrl &file, const QByteArray &data)
{
    const QString path = file.toLocalFile();
    const QString name = path.isEmpty() ? file.fileName() : QFileInfo(path).fileName();
    // The type is judged from the lower-cased name alone, so "A.PNG" is looked up as "a.png" and
    // the content is not examined. A refused file leaves an earlier choice in place.
    const SupportedMedia *info = getMediaInfo(name.toLower());
    if (!info || info->mediaContext != bannerImageContext) {
        notify(unsupportedBannerText(), NotificationType::Error);
        return;
    }
    // A file on disk is previewed and sent from its path; only data without one is kept.
    if (!path.isEmpty())
        setSelectedBanner(path, name, info->contentType, {});
    else if (!data.isEmpty())
        setSelectedBanner({}, name, info->contentType, data);
}

void ServerSettingsGeneralTabContentState::setSelectedBanner(const QString &path, const QString &name, const QString &contentType,
                                                             const QByteArray &bytes)
{
    // Callers pass either a path or bytes, with the other empty. uploadBanner relies on this and
    // takes empty bytes to mean that the file is on disk.
    m_selectedBannerPath = path;
    m_selectedBannerName = name;
    m_selectedBannerContentType = contentType;
    m_selectedBannerBytes = bytes;
    m_bannerPhase = ServerBannerPhase::BannerPreview;
    m_showCancelLabel = true;
    emit bannerChanged();
}

void ServerSettingsGeneralTabContentState::clearSelectedBanner()
{
    // Sends no signal: the callers also change the phase and then emit once, so no half-changed
    // state is announced.
    m_selectedBannerPath.clear();
    m_selectedBannerName.clear();
    m_selectedBannerContentType.clear();
    m_selectedBannerBytes.clear();
}

void ServerSettingsGeneralTabContentState::cancelBannerChoice()
{
    if (m_isUploadingBanner)
        return;
    clearSelectedBanner();
    // Returns to what the server was last known to hold. loadBanner refreshes that data even
    // during a preview, so it is not tied to the moment of choosing.
    m_bannerPhase = m_bannerData ? ServerBannerPhase::BannerExists : ServerBannerPhase::NoBanner;
    m_showCancelLabel = !m_bannerData;
    emit bannerChanged();
}

void ServerSettingsGeneralTabContentState::pressRightBadge(QQuickItem *context)
{
    if (m_isUploadingBanner)
        return;
    if (isPreviewingBanner())
        cancelBannerChoice();
    else
        confirmDeleteBanner(context);
}

QCoro::Task<void> ServerSettingsGeneralTabContentState::uploadBanner()
{
    // The name marks that an image is chosen, as it is set for files and dropped data alike.
    if (m_selectedBannerName.isEmpty() || m_isUploadingBanner || !m_dialog)
        co_return;
    QPointer<ServerSettingsGeneralTabContentState> self(this);
    // The dashboard, server id and path are copied before the first wait because they are still
    // needed if the tab closes during the upload.
    QPointer<DashboardScreenState> dashboard = m_dialog->dashboard();
    const QString serverId = m_serverId;
    const QString path = m_selectedBannerPath;
    // Set before the first wait, so a second press of the button returns at the guard above.
    m_isUploadingBanner = true;
    emit bannerChanged();

    std::optional<QString> failure;
    try {
        // Gone since it was chosen: nothing is reserved.
        if (m_selectedBannerBytes.isEmpty() && !QFileInfo(path).isFile())
            throw FileGone();
        // Size and source follow the same test. For 2000 dropped bytes the size is 2000 and the
        // path is empty; for a file the size comes from disk and the bytes are empty.
        PresignedMediaUpload upload{serverId, bannerUploadContext, m_selectedBannerContentType, m_selectedBannerName,
                                    m_selectedBannerBytes.isEmpty() ? QFileInfo(path).size() : m_selectedBannerBytes.size(),
                                    std::nullopt, std::nullopt, m_selectedBannerBytes.isEmpty() ? path : QString(),
                                    m_selectedBannerBytes};
        PresignedMediaUploadSteps steps;
        steps.ownerExists = [self] { return !self.isNull(); };
        steps.transferring = [self](std::shared_ptr<StorageUploadCancelToken> token) { self->m_uploadCancelToken = std::move(token); };
        steps.verifying = [self] { self->m_uploadCancelToken.reset(); };
        const PresignedMediaUploadResult result = co_await uploadPresignedMedia(std::move(upload), std::move(steps));
        // Verified: the server has the banner, whatever follows.
        if (!self)
            co_return;
        if (result.message)
            notify(*result.message, NotificationType::Success);
        // The choice stays: it shows while the new banner has no thumbnail yet.
        m_bannerPhase = ServerBannerPhase::BannerExists;
        m_showCancelLabel = false;
        emit bannerChanged();
        // The phase has to leave the preview before this call, or loadBanner would keep it and not
        // follow the reply.
        const std::optional<ServerBannerData> reloaded = co_await fetchBanner();
        // The dashboard learns of the new banner even when the dialog has closed meanwhile.
        QString url = !path.isEmpty() && QFileInfo::exists(path) ? path : thumbnailUrl(reloaded);
        // The local file is preferred because the new thumbnail may not exist yet. Dropped data
        // has no path and depends on the thumbnail, and with neither the dashboard is told there
        // is no address.
        if (dashboard)
            dashboard->updateServerBanner(serverId, url.isEmpty() ? std::nullopt : std::optional<QString>(url));
        if (!self)
            co_return;
    } catch (...) {
        if (!self)
            co_return;
        // The current exception can be read only inside the handler, so the text is made here and
        // shown below.
        failure = failureText(std::current_exception(), QStringLiteral("An unexpected error occurred."));
    }
    // A failure during the transfer skips the verifying step, so the token is dropped here as
    // well.
    m_uploadCancelToken.reset();
    if (failure)
        notify(*failure, NotificationType::Error);
    // Reached after success and failure alike; while the flag stayed set, choosing, cancelling and
    // deleting would all be refused.
    m_isUploadingBanner = false;
    emit bannerChanged();
}

void ServerSettingsGeneralTabContentState::confirmDeleteBanner(QQuickItem *context)
{
    if (m_isLoadingBanner || !m_bannerData || m_isUploadingBanner)
        return;
    CentralMenuState *menu = context ? CentralMenuState::enclosing(context) : nullptr;
    // With no menu around the item there is nowhere to ask, so the deletion starts at once.
    if (!menu) {
        UnhandledTask::start(handleDeleteBanner());
        return;
    }
    // The menu may hold the lambda longer than the tab lives, so it captures the guarded pointer
    // and not `this`.
    QPointer<ServerSettingsGeneralTabContentState> self(this);
    menu->showConfirmation(QStringLiteral("Are you sure you want to delete the "), QStringLiteral("server banner"), QStringLiteral("?"),
                           [self] { return deleteBannerOf(self); });
}

QCoro::Task<void> ServerSettingsGeneralTabContentState::handleDeleteBanner()
{
    // Checked again because the confirmation can come long after the question, when the banner or
    // the dialog may be gone.
    if (!m_bannerData || !m_dialog)
        co_return;
    const QString fallback = QStringLiteral("An error occurred while deleting the banner.");
    // Without its media id the banner cannot be named: ".../media/" would be sent.
    if (m_bannerData->mediaId.isEmpty()) {
        notify(fallback, NotificationType::Error);
        co_return;
    }
    QPointer<ServerSettingsGeneralTabContentState> self(this);
    QPointer<DashboardScreenState> dashboard = m_dialog->dashboard();
    const QString serverId = m_serverId;
    std::optional<QString> failure;
    try {
        const DeleteServerMediaService remove{ApiRequestService()};
        const auto reply = co_await remove.request(m_bannerData->mediaId, serverId);
        if (!self)
            co_return;
        notify(reply.data.message, NotificationType::Success);
        // The local state is emptied before the reload, so the tab shows the deletion without
        // waiting for a second reply.
        m_bannerData.reset();
        clearSelectedBanner();
        m_bannerPhase = ServerBannerPhase::NoBanner;
        // The badge fades out still reading "Delete".
        m_showCancelLabel = false;
        emit bannerChanged();
        // The timer must be running before the reload: loadBanner sees it active and leaves the
        // label alone, where it would otherwise switch to the cancel label during the fade.
        m_cancelLabelTimer.start();
        co_await fetchBanner();
        // The reload has told the dashboard already when it still held a banner: once is enough,
        // each telling reloads the server list.
        const bool told = self && m_dialog && m_dialog->bannerUrl().isEmpty();
        // An empty address in the dialog means nothing is left to clear. If the dialog has closed,
        // or the reload failed and left the old address, the dashboard is told here.
        if (dashboard && !told)
            dashboard->updateServerBanner(serverId, std::nullopt);
        co_return;
    } catch (...) {
        if (!self)
            co_return;
        failure = failureText(std::current_exception(), fallback);
    }
    // Success returns inside the try block, so `failure` always holds a text at this point. The
    // banner data is untouched by a failed deletion, which lets the user try again.
    notify(*failure, NotificationType::Error);
}
