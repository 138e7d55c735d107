/*
 * Carries the avatar of the profile tab from choice to storage and removal. A picked or dropped
 * file goes through takeAvatarFile into a preview, and applyAvatar uploads that preview and makes
 * it the active avatar. The phase and the cancel/delete icon follow from these steps, so one
 * button cancels a preview or deletes the active avatar. The busy flags keep uploads and deletions
 * from overlapping with loading or each other. The coroutines hold a QPointer to the tab and stop
 * once it is gone.
 */
#include "features/dashboard/widgets/left_sidebar/user_tab/user_settings_profile_tab_content_state.h"

#include <QFileInfo>
#include <QMimeDatabase>
#include <QPointer>
#include <QQuickItem>

#include "features/dashboard/services/uploads/upload_services.h"
#include "features/dashboard/widgets/central_menu/central_menu_state.h"
#include "features/dashboard/widgets/server_content/media/navigation/upload/models/supported_media.h"
#include "shared/services/http/http_error.h"
#include "shared/services/uploads/storage_upload.h"
#include "shared/utils/unhandled_task.h"

namespace {

const QString avatarContext = QStringLiteral("server-image");

// The file part's own type, by the name's extension.
QByteArray filePartType(const QString &fileName)
{
    // Matching by extension alone does not open the file, so it also works for dropped data that
    // has no file on disk. For example, "photo.png" gives image/png.
    const QMimeType type = QMimeDatabase().mimeTypeForFile(fileName, QMimeDatabase::MatchExtension);
    return type.isDefault() ? QByteArray("application/octet-stream") : type.name().toUtf8();
}

// Turns a caught exception into text for the user. An exception_ptr cannot be inspected directly,
// so it is rethrown and sorted by type, the specific types before std::exception. A reply without
// a message, or something thrown that is not a std::exception, gives `fallback`.
QString failureText(const std::exception_ptr &error, const QString &fallback)
{
    try {
        std::rethrow_exception(error);
    } catch (const HttpError &httpError) {
        return httpError.replyMessage().value_or(fallback);
    } catch (const StorageStatusError &refused) {
        // Raised by the client with its own text, which reads "Exception: " and that text.
        return QStringLiteral("Exception: ") + QString::fromUtf8(refused.what());
    } catch (const std::exception &other) {
        return QString::fromUtf8(other.what());
    } catch (...) {
    }
    return fallback;
}

// The pointer is a parameter, so it is copied into the coroutine's frame and does not depend on
// the lambda that started it. If the tab has gone by the time "Yes" is pressed, the task ends
// without deleting anything.
QCoro::Task<void> deleteAvatarOf(QPointer<UserSettingsProfileTabContentState> tab)
{
    if (tab)
        co_await tab->handleDeleteAvatar();
}

} // namespace

QStringList UserSettingsProfileTabContentState::avatarNameFilters()
{
    return {QStringLiteral("Images (") + SupportedMediaLists::nameFilterPatterns(SupportedMediaLists::extensions(avatarContext))
            + QLatin1Char(')')};
}

QString UserSettingsProfileTabContentState::unsupportedAvatarText()
{
    return QStringLiteral("Unsupported file type. Supported avatar types: ") + SupportedMediaLists::typesText(avatarContext);
}

bool UserSettingsProfileTabContentState::isBusy() const
{
    // Saving the username or identifier is not counted, so it does not block the avatar actions.
    return m_isLoading || m_isUploadingAvatar || m_isDeletingAvatar;
}

void UserSettingsProfileTabContentState::setPhaseFromActiveAvatar()
{
    // The active avatar is held as a source or as bytes, so it is missing only when both are
    // empty.
    if (m_activeAvatarSource.isEmpty() && m_activeAvatarBytes.isEmpty()) {
        m_avatarPhase = UserAvatarPhase::NoAvatar;
        return;
    }
    m_avatarPhase = UserAvatarPhase::AvatarExists;
    m_cancelDeleteIcon = UserAvatarCancelDeleteIcon::Delete;
}

// Starts the preview. Callers pass either a path or bytes, not both. The active avatar is left
// alone, which is what lets cancelSelectedAvatar return to it.
void UserSettingsProfileTabContentState::setSelectedAvatar(const QString &path, const QString &name, const QByteArray &bytes)
{
    m_selectedAvatarPath = path;
    m_selectedAvatarName = name;
    m_selectedAvatarBytes = bytes;
    m_avatarPhase = UserAvatarPhase::AvatarPreview;
    m_cancelDeleteIcon = UserAvatarCancelDeleteIcon::Cancel;
    emit changed();
}

// Leaves the phase alone and emits nothing; callers set the phase and announce the change
// themselves.
void UserSettingsProfileTabContentState::clearSelectedAvatar()
{
    m_selectedAvatarPath.clear();
    m_selectedAvatarName.clear();
    m_selectedAvatarBytes.clear();
}

void UserSettingsProfileTabContentState::cancelSelectedAvatar()
{
    // A running upload would still finish and become the active avatar, so its preview cannot be
    // withdrawn here.
    if (m_isUploadingAvatar)
        return;
    clearSelectedAvatar();
    setPhaseFromActiveAvatar();
    emit changed();
}

void UserSettingsProfileTabContentState::onChooseAvatarPressed(const QUrl &file)
{
    // A URL that does not name a local file gives an empty path and is ignored without a message.
    if (isBusy() || file.toLocalFile().isEmpty())
        return;
    takeAvatarFile(file, {});
}

void UserSettingsProfileTabContentState::setDraggingAvatar(bool dragging)
{
    // Only the start of a drag is refused while busy; its end is accepted, so the drag state can
    // be cleared during an upload.
    if (dragging && isBusy())
        return;
    if (m_isDraggingAvatar == dragging)
        return;
    m_isDraggingAvatar = dragging;
    emit changed();
}

// Tells which data format to read from a drop. A local file gives an empty string because its path
// is enough; otherwise the first file's name decides, and an unsupported type also gives an empty
// string.
QString UserSettingsProfileTabContentState::avatarDropFormat(const QList<QUrl> &files) const
{
    if (files.isEmpty() || !files.first().toLocalFile().isEmpty())
        return {};
    const SupportedMedia *info = getMediaInfo(files.first().fileName().toLower());
    return info && info->mediaContext == avatarContext ? info->contentType : QString();
}

void UserSettingsProfileTabContentState::onAvatarDropped(const QList<QUrl> &files, const QByteArray &data)
{
    if (isBusy())
        return;
    // The drag state ends before the file is examined, so it is also cleared when the file is
    // refused.
    m_isDraggingAvatar = false;
    emit changed();
    if (!files.isEmpty())
        takeAvatarFile(files.first(), data);
}

void UserSettingsProfileTabContentState::takeAvatarFile(const QUrl &file, const QByteArray &data)
{
    // The name is lowercased for the lookup. A type that is known but belongs to another media
    // context is refused just like an unknown one.
    const SupportedMedia *info = getMediaInfo(file.fileName().toLower());
    const QString path = file.toLocalFile();
    if (!info || info->mediaContext != avatarContext) {
        emit notify(unsupportedAvatarText(), NotificationType::Error);
        return;
    }
    // A file on disk is previewed and sent from its path; only data without one is kept.
    if (!path.isEmpty())
        setSelectedAvatar(path, QFileInfo(path).fileName(), {});
    else if (!data.isEmpty())
        setSelectedAvatar({}, file.fileName(), data);
}

void UserSettingsProfileTabContentState::pressCancelDelete(QQuickItem *context)
{
    if (isBusy())
        return;
    if (m_avatarPhase == UserAvatarPhase::AvatarPreview)
        cancelSelectedAvatar();
    else
        confirmDeleteAvatar(context);
}

void UserSettingsProfileTabContentState::applyAvatar()
{
    UnhandledTask::start(uploadAvatar());
}

// Uploads in three steps: reserve a media id and a storage target, post the file to that target,
// then have the upload verified by its id. An exception in any step skips the rest and ends in one
// error notification, with the preview still in place for another attempt.
QCoro::Task<void> UserSettingsProfileTabContentState::uploadAvatar()
{
    if ((m_selectedAvatarPath.isEmpty() && m_selectedAvatarBytes.isEmpty()) || isBusy())
        co_return;
    QPointer<UserSettingsProfileTabContentState> self(this);
    m_isUploadingAvatar = true;
    emit changed();
    // These copies live in the coroutine's frame, so they stay valid across the waits and after
    // clearSelectedAvatar has emptied the members.
    const QString path = m_selectedAvatarPath;
    const QString name = m_selectedAvatarName;
    const QByteArray bytes = m_selectedAvatarBytes;
    const SupportedMedia *info = getMediaInfo(name);
    const QString contentType = info ? info->contentType : QStringLiteral("image/jpeg");
    // Dropped data is measured in memory, a file on disk by its size there: 2048 dropped bytes are
    // announced as 2048.
    const qint64 size = bytes.isEmpty() ? QFileInfo(path).size() : bytes.size();
    // Filled in the catch block but shown only after the check on `self`, because an exception can
    // also arrive when the tab is already gone.
    std::optional<QString> failure;
    try {
        // Named, not temporaries of the co_await: g++ 12 destroys those twice.
        const UploadUserProfilePictureService reserve{ApiRequestService()};
        const auto reserved = co_await reserve.request(contentType, size, name);
        if (!self)
            co_return;
        const QString mediaId = reserved.data.mediaId;
        const PresignedS3UrlData &target = reserved.data.presignedS3UrlData;
        StorageUploadRequest request{target.url, StorageUpload::withContentType(target.fields, contentType), path, name,
                                     filePartType(name), bytes};
        // Shared between this coroutine and the tab, so the destructor can cancel the transfer
        // while it is awaited here.
        auto cancel = std::make_shared<StorageUploadCancelToken>();
        m_avatarUploadCancel = cancel;
        co_await StorageUpload::post(std::move(request), cancel, nullptr);
        if (!self)
            co_return;
        // The transfer is over, so the destructor has nothing left to cancel while the
        // verification runs.
        m_avatarUploadCancel.reset();
        const VerifyUserProfilePictureUploadService verify{ApiRequestService()};
        const auto verified = co_await verify.request(mediaId);
        if (!self)
            co_return;
        emit notify(verified.data.message, NotificationType::Success);
        m_activeAvatarBytes = bytes;
        // Dropped data has no path and is kept as bytes only. profilePictureChanged carries a
        // path, so it is not emitted in that case.
        m_activeAvatarSource = !path.isEmpty() && QFileInfo::exists(path) ? path : QString();
        clearSelectedAvatar();
        m_avatarPhase = UserAvatarPhase::AvatarExists;
        m_cancelDeleteIcon = UserAvatarCancelDeleteIcon::Delete;
        emit changed();
        if (!m_activeAvatarSource.isEmpty())
            emit profilePictureChanged(m_activeAvatarSource);
    } catch (...) {
        failure = failureText(std::current_exception(), QStringLiteral("An unexpected error occurred."));
    }
    if (!self)
        co_return;
    m_avatarUploadCancel.reset();
    if (failure)
        emit notify(*failure, NotificationType::Error);
    // Reached after success and failure alike; without it isBusy would stay true and block further
    // avatar actions.
    m_isUploadingAvatar = false;
    emit changed();
}

void UserSettingsProfileTabContentState::confirmDeleteAvatar(QQuickItem *context)
{
    if (isBusy() || m_avatarPhase != UserAvatarPhase::AvatarExists)
        return;
    CentralMenuState *menu = context ? CentralMenuState::enclosing(context) : nullptr;
    // With no menu around the item there is nowhere to ask, so the deletion starts at once.
    if (!menu) {
        UnhandledTask::start(handleDeleteAvatar());
        return;
    }
    // The menu keeps the action while the question is open, and the tab may be destroyed before it
    // is answered.
    QPointer<UserSettingsProfileTabContentState> self(this);
    menu->showConfirmation(QStringLiteral("Are you sure you want to delete your "), QStringLiteral("avatar"), QStringLiteral("?"),
                           [self] { return deleteAvatarOf(self); });
}

QCoro::Task<void> UserSettingsProfileTabContentState::handleDeleteAvatar()
{
    if (m_isDeletingAvatar)
        co_return;
    QPointer<UserSettingsProfileTabContentState> self(this);
    m_isDeletingAvatar = true;
    emit changed();
    std::optional<QString> failure;
    try {
        const DeleteUserProfilePictureService remove{ApiRequestService()};
        const auto reply = co_await remove.request();
        if (!self)
            co_return;
        emit notify(reply.data.message, NotificationType::Success);
        // Cleared only after the request has succeeded; after a failure the avatar and its phase
        // stay as they were.
        m_activeAvatarSource.clear();
        m_activeAvatarBytes.clear();
        clearSelectedAvatar();
        m_avatarPhase = UserAvatarPhase::NoAvatar;
        emit changed();
        // The empty string tells listeners that there is no picture any more.
        emit profilePictureChanged(QString());
    } catch (...) {
        failure = failureText(std::current_exception(), QStringLiteral("An error occurred while deleting the avatar."));
    }
    if (!self)
        co_return;
    if (failure)
        emit notify(*failure, NotificationType::Error);
    m_isDeletingAvatar = false;
    emit changed();
}
