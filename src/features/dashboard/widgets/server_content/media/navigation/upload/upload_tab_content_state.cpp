/*
 * Backs the upload form: it takes a picked or dropped file, reads its size on a worker thread and
 * starts the upload. Picks, drops and removals all end in setFile(), which numbers each selection
 * so that a late size result can be matched to it. The progress getters read the child transfer
 * object, whose signals are passed on as this object's own.
 */
#include "features/dashboard/widgets/server_content/media/navigation/upload/upload_tab_content_state.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QJSEngine>
#include <QPointer>
#include <QQmlEngine>
#include <QThreadPool>

#include "features/dashboard/widgets/server_content/media/navigation/upload/models/supported_media.h"
#include "features/dashboard/widgets/server_content/media/navigation/upload/services/server_media_upload.h"
#include "features/dashboard/widgets/server_content/media/navigation/upload/services/upload_transfer.h"
#include "shared/utils/app_formatters.h"
#include "shared/utils/unhandled_task.h"
#include "shared/widgets/text_controller.h"

namespace {

const QString onlyOneFile = QStringLiteral("Only one file can be uploaded at a time. The extra files were ignored.");

QString unsupportedText()
{
    return QStringLiteral("Unsupported file type. Supported types: ") + SupportedMediaLists::typesText();
}

QString nameOf(const QUrl &url)
{
    return url.isLocalFile() ? QFileInfo(url.toLocalFile()).fileName() : url.fileName();
}

} // namespace

UploadTabContentState::UploadTabContentState(QObject *parent)
    : QObject(parent)
    , m_titleController(new TextController(this))
    , m_descriptionController(new TextController(this))
    , m_transfer(new UploadTransfer(this))
{
    // Only the title is watched, because canUpload() depends on it and not on the description.
    connect(m_titleController, &TextController::textChanged, this, &UploadTabContentState::changed);
    connect(m_transfer, &UploadTransfer::changed, this, &UploadTabContentState::changed);
    connect(m_transfer, &UploadTransfer::progressChanged, this, &UploadTabContentState::progressChanged);
    connect(m_transfer, &UploadTransfer::errorReported, this,
            [this](const QString &message) { emit notificationRequested(message, NotificationType::Error); });
    connect(m_transfer, &UploadTransfer::uploaded, this, &UploadTabContentState::uploaded);
}

void UploadTabContentState::setServerId(const QString &serverId)
{
    if (m_serverId == serverId)
        return;
    m_serverId = serverId;
    emit serverIdChanged();
}

void UploadTabContentState::setStorageChangedAction(const QJSValue &action)
{
    // A running attempt keeps the copy it started with; the new action counts from the next upload
    // on.
    m_storageChangedAction = action;
    emit storageChangedActionChanged();
}

QStringList UploadTabContentState::nameFilters() const
{
    return {QStringLiteral("Supported media (") + SupportedMediaLists::nameFilterPatterns(SupportedMediaLists::extensions())
            + QLatin1Char(')')};
}

QString UploadTabContentState::fileIconPath() const
{
    // Without a file, or with a name the table doesn't know, the fallback icon is used.
    const SupportedMedia *media = m_selectedFile ? getMediaInfo(m_selectedFile->name.toLower()) : nullptr;
    return media ? media->iconAsset : fallbackMediaType().iconAsset;
}

QString UploadTabContentState::fileSizeText() const
{
    // This tests whether a size was read, not its value, so an empty file with size 0 still gets a
    // text.
    return m_selectedFileSize ? AppFormatters::formatProgressByteValue(*m_selectedFileSize) : QString();
}

bool UploadTabContentState::canUpload() const { return !m_titleController->text().isEmpty() && m_selectedFile; }
bool UploadTabContentState::isUploading() const { return m_transfer->isUploading(); }
bool UploadTabContentState::isTransferring() const { return m_transfer->isTransferring(); }
double UploadTabContentState::uploadProgress() const { return m_transfer->uploadProgress(); }
double UploadTabContentState::bytesSent() const { return double(m_transfer->bytesSent()); }
double UploadTabContentState::totalBytes() const { return double(m_transfer->totalBytes()); }
double UploadTabContentState::uploadSpeed() const { return m_transfer->uploadSpeed(); }

void UploadTabContentState::setDragging(bool dragging)
{
    if (m_isDragging == dragging)
        return;
    m_isDragging = dragging;
    emit changed();
}

bool UploadTabContentState::acceptName(const QList<QUrl> &files)
{
    // Callers must rule out an empty list first. The first file alone decides: if its name is
    // unsupported, the earlier selection is cleared too, even when a later file in the list would
    // pass.
    if (!getMediaInfo(nameOf(files.first()).toLower())) {
        emit notificationRequested(unsupportedText(), NotificationType::Error);
        setFile(std::nullopt);
        return false;
    }
    if (files.size() > 1)
        emit notificationRequested(onlyOneFile, NotificationType::Attention);
    return true;
}

void UploadTabContentState::pickFile(const QList<QUrl> &files)
{
    if (files.isEmpty() || !acceptName(files))
        return;
    const QUrl &file = files.first();
    // Returning here keeps the earlier selection, unlike an unsupported name, which clears it.
    if (!file.isLocalFile() || file.toLocalFile().isEmpty())
        return;
    setFile(SelectedFile{nameOf(file), file.toLocalFile()});
}

void UploadTabContentState::filesDropped(const QList<QUrl> &files)
{
    // The drag is over even if the drop is refused, so the highlight state goes first.
    setDragging(false);
    if (files.isEmpty() || !acceptName(files))
        return;
    // Only a local regular file can be sent: a supported name on a folder or a remote address
    // is ignored like a picked file without a path.
    const QUrl &file = files.first();
    if (!file.isLocalFile() || !QFileInfo(file.toLocalFile()).isFile())
        return;
    setFile(SelectedFile{nameOf(file), file.toLocalFile()});
}

void UploadTabContentState::removeFile()
{
    setFile(std::nullopt);
}

void UploadTabContentState::setFile(std::optional<SelectedFile> file)
{
    // Counted on removal as well, so a size still being read for the removed file can't appear
    // afterwards.
    ++m_selection;
    m_selectedFile = std::move(file);
    // Cleared before `changed`, or the new name would show with the old file's size.
    m_selectedFileSize.reset();
    emit changed();
    if (m_selectedFile)
        readFileSize();
}

void UploadTabContentState::readFileSize()
{
    // Path and number are copied because the worker runs on another thread and must not read this
    // object's members.
    const QString path = m_selectedFile->path;
    const quint64 selection = m_selection;
    QPointer<UploadTabContentState> self(this);
    QThreadPool::globalInstance()->start([self, path, selection] {
        const QFileInfo info(path);
        const std::optional<qint64> size = info.isFile() ? std::optional<qint64>(info.size()) : std::nullopt;
        // Posts the result to the application's thread, where the form can be tested and written
        // without racing its destruction. If file A was selection 1 and B is now 2, A's late size
        // carries 1 and is dropped.
        QMetaObject::invokeMethod(QCoreApplication::instance(), [self, selection, size] {
            // A failed read leaves the size line away.
            if (!self || self->m_selection != selection || !size)
                return;
            self->m_selectedFileSize = size;
            emit self->changed();
        });
    });
}

void UploadTabContentState::uploadMedia()
{
    // A QCoro task runs at once up to its first suspension, so the attempt has already set the
    // uploading phase when control returns here, and a second click stops at this test.
    if (!canUpload() || isUploading())
        return;
    std::function<void()> onStorageChanged;
    // If the action is not a function the callback stays empty, which the upload checks before its
    // final call.
    if (m_storageChangedAction.isCallable()) {
        QPointer<QJSEngine> engine = qjsEngine(this);
        // The action is held by value so it outlives the form; the weak engine pointer stops the
        // call once the engine is gone.
        onStorageChanged = [engine, action = m_storageChangedAction]() mutable {
            if (engine)
                action.call();
        };
    }
    // The texts and the file are copied here, so later edits in the form don't reach the running
    // attempt.
    ServerMediaUploadInput input{m_serverId, m_titleController->text(), m_descriptionController->text(),
                                 m_selectedFile->path, m_selectedFile->name, std::move(onStorageChanged)};
    UnhandledTask::start(uploadServerMedia(QPointer<UploadTransfer>(m_transfer), std::move(input)));
}
