#pragma once

#include <QJSValue>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <QtQml/qqmlregistration.h>
#include <optional>

#include "shared/widgets/notification_type.h"

class TextController;
class UploadTransfer;

// The upload form: title and description, the one chosen or dropped file with its size once
// read, and the running attempt's progress. Notices go to the dialog's banner through
// `notificationRequested`; a verified upload is reported by `uploaded`. The storage-changed
// action is kept by each attempt, so its clean-up reaches the dashboard after the form is gone.
class UploadTabContentState : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString serverId READ serverId WRITE setServerId NOTIFY serverIdChanged)
    Q_PROPERTY(QJSValue storageChangedAction READ storageChangedAction WRITE setStorageChangedAction NOTIFY storageChangedActionChanged)
    Q_PROPERTY(TextController *titleController READ titleController CONSTANT)
    Q_PROPERTY(TextController *descriptionController READ descriptionController CONSTANT)
    Q_PROPERTY(QStringList nameFilters READ nameFilters CONSTANT)
    Q_PROPERTY(bool isDragging READ isDragging NOTIFY changed)
    Q_PROPERTY(bool hasFile READ hasFile NOTIFY changed)
    Q_PROPERTY(QString fileName READ fileName NOTIFY changed)
    Q_PROPERTY(QString filePath READ filePath NOTIFY changed)
    Q_PROPERTY(QString fileIconPath READ fileIconPath NOTIFY changed)
    Q_PROPERTY(bool hasFileSize READ hasFileSize NOTIFY changed)
    Q_PROPERTY(QString fileSizeText READ fileSizeText NOTIFY changed)
    Q_PROPERTY(bool canUpload READ canUpload NOTIFY changed)
    Q_PROPERTY(bool isUploading READ isUploading NOTIFY changed)
    Q_PROPERTY(bool isTransferring READ isTransferring NOTIFY changed)
    Q_PROPERTY(double uploadProgress READ uploadProgress NOTIFY progressChanged)
    Q_PROPERTY(double bytesSent READ bytesSent NOTIFY progressChanged)
    Q_PROPERTY(double totalBytes READ totalBytes NOTIFY progressChanged)
    Q_PROPERTY(double uploadSpeed READ uploadSpeed NOTIFY progressChanged)

public:
    explicit UploadTabContentState(QObject *parent = nullptr);

    QString serverId() const { return m_serverId; }
    void setServerId(const QString &serverId);
    QJSValue storageChangedAction() const { return m_storageChangedAction; }
    void setStorageChangedAction(const QJSValue &action);
    TextController *titleController() const { return m_titleController; }
    TextController *descriptionController() const { return m_descriptionController; }
    QStringList nameFilters() const;
    bool isDragging() const { return m_isDragging; }
    bool hasFile() const { return m_selectedFile.has_value(); }
    QString fileName() const { return m_selectedFile ? m_selectedFile->name : QString(); }
    QString filePath() const { return m_selectedFile ? m_selectedFile->path : QString(); }
    QString fileIconPath() const;
    bool hasFileSize() const { return m_selectedFileSize.has_value(); }
    QString fileSizeText() const;
    bool canUpload() const;
    bool isUploading() const;
    bool isTransferring() const;
    double uploadProgress() const;
    double bytesSent() const;
    double totalBytes() const;
    double uploadSpeed() const;

    Q_INVOKABLE void setDragging(bool dragging);
    // What the file dialog returned (nothing when it was cancelled).
    Q_INVOKABLE void pickFile(const QList<QUrl> &files);
    Q_INVOKABLE void filesDropped(const QList<QUrl> &files);
    Q_INVOKABLE void removeFile();
    // "Upload Media": one attempt at a time.
    Q_INVOKABLE void uploadMedia();

signals:
    void serverIdChanged();
    void storageChangedActionChanged();
    void changed();
    // The transfer's figures alone, at the rate of the storage progress events.
    void progressChanged();
    void notificationRequested(const QString &message, NotificationType::Value type);
    void uploaded(const QString &mediaContext, const QString &mediaId);

private:
    struct SelectedFile
    {
        QString name;
        QString path;
    };

    // The lookup shared by picks and drops: false (with the notice) for an unsupported name.
    bool acceptName(const QList<QUrl> &files);
    void setFile(std::optional<SelectedFile> file);
    void readFileSize();

    QString m_serverId;
    QJSValue m_storageChangedAction;
    TextController *m_titleController;
    TextController *m_descriptionController;
    // A child: closing the form destroys it, which stops a running storage request.
    UploadTransfer *m_transfer;
    bool m_isDragging = false;
    std::optional<SelectedFile> m_selectedFile;
    std::optional<qint64> m_selectedFileSize;
    // Counts selections, so a size read for an earlier one is dropped.
    quint64 m_selection = 0;
};
