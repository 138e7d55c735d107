#pragma once

#include <QDateTime>
#include <QObject>
#include <QPointer>
#include <QQmlParserStatus>
#include <QQuickItem>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <QVariant>
#include <QtQml/qqmlregistration.h>

#include <memory>
#include <optional>

#include <qcorotask.h>

#include "shared/widgets/notification_type.h"

class StorageUploadCancelToken;
#include "shared/widgets/text_controller.h"

// The "Profile" tab of User Settings: the opening fetch of the user record, the username and
// identifier fields with their patterns and 7-day cool-downs, and the save that sends only what
// changed. Results go out through `notify` (the dialog's banner) and `userInfoRefresh`.
// The inputs are read once, when the tab is built.
class UserSettingsProfileTabContentState : public QObject, public QQmlParserStatus
{
    Q_OBJECT
    Q_INTERFACES(QQmlParserStatus)
    QML_ELEMENT
    Q_PROPERTY(QString username READ username WRITE setUsername NOTIFY inputsChanged)
    Q_PROPERTY(QString identifier READ identifier WRITE setIdentifier NOTIFY inputsChanged)
    // A QDateTime, an ISO-8601 text or null.
    Q_PROPERTY(QVariant usernameUpdatedAt READ usernameUpdatedAtInput WRITE setUsernameUpdatedAt NOTIFY inputsChanged)
    Q_PROPERTY(QVariant identifierUpdatedAt READ identifierUpdatedAtInput WRITE setIdentifierUpdatedAt NOTIFY inputsChanged)
    Q_PROPERTY(QString profilePictureUrl READ profilePictureUrl WRITE setProfilePictureUrl NOTIFY inputsChanged)
    Q_PROPERTY(TextController *usernameController READ usernameController CONSTANT)
    Q_PROPERTY(TextController *identifierController READ identifierController CONSTANT)
    Q_PROPERTY(bool isLoading READ isLoading NOTIFY changed)
    Q_PROPERTY(bool isSaving READ isSaving NOTIFY changed)
    Q_PROPERTY(bool isUsernameEditable READ isUsernameEditable NOTIFY changed)
    Q_PROPERTY(bool isIdentifierEditable READ isIdentifierEditable NOTIFY changed)
    // formatExactDate of the cool-down's end, "" while the field is editable.
    Q_PROPERTY(QString usernameCooldownEnd READ usernameCooldownEnd NOTIFY changed)
    Q_PROPERTY(QString identifierCooldownEnd READ identifierCooldownEnd NOTIFY changed)
    Q_PROPERTY(bool isValid READ isValid NOTIFY changed)
    Q_PROPERTY(bool isChanged READ isChanged NOTIFY changed)
    Q_PROPERTY(bool canSubmit READ canSubmit NOTIFY changed)
    // The picture shown once the fetch has ended: a CDN URL, a local path or "".
    Q_PROPERTY(QString activeAvatarSource READ activeAvatarSource NOTIFY changed)
    // A picture uploaded here from dropped data that had no path; else null. Views get null,
    // not empty bytes: an empty buffer in QML has no length to read.
    Q_PROPERTY(QVariant activeAvatarBytes READ activeAvatarBytes NOTIFY changed)
    Q_PROPERTY(UserAvatarPhase avatarPhase READ avatarPhase NOTIFY changed)
    Q_PROPERTY(UserAvatarCancelDeleteIcon cancelDeleteIcon READ cancelDeleteIcon NOTIFY changed)
    // The chosen picture's path while it is previewed, else "".
    Q_PROPERTY(QString selectedAvatarPath READ selectedAvatarPath NOTIFY changed)
    // The content of a dropped picture that has no path, while it is previewed; else null.
    Q_PROPERTY(QVariant selectedAvatarBytes READ selectedAvatarBytes NOTIFY changed)
    Q_PROPERTY(bool isUploadingAvatar READ isUploadingAvatar NOTIFY changed)
    Q_PROPERTY(bool isDeletingAvatar READ isDeletingAvatar NOTIFY changed)
    Q_PROPERTY(bool isDraggingAvatar READ isDraggingAvatar NOTIFY changed)
    // Loading, uploading or deleting: no avatar action starts.
    Q_PROPERTY(bool isBusy READ isBusy NOTIFY changed)
    // The file dialog's filters: the image types, in both cases (Linux filters are case-sensitive).
    Q_PROPERTY(QStringList avatarNameFilters READ avatarNameFilters CONSTANT)

public:
    enum class UserAvatarPhase { NoAvatar, AvatarPreview, AvatarExists };
    Q_ENUM(UserAvatarPhase)
    enum class UserAvatarCancelDeleteIcon { NoIcon, Cancel, Delete };
    Q_ENUM(UserAvatarCancelDeleteIcon)

    static constexpr qint64 cooldownSeconds = 7 * 24 * 60 * 60;

    explicit UserSettingsProfileTabContentState(QObject *parent = nullptr);
    // Closing the dialog cancels a picture upload under way.
    ~UserSettingsProfileTabContentState() override;

    QString username() const { return m_username; }
    void setUsername(const QString &username);
    QString identifier() const { return m_identifier; }
    void setIdentifier(const QString &identifier);
    QVariant usernameUpdatedAtInput() const { return m_usernameUpdatedAtInput; }
    void setUsernameUpdatedAt(const QVariant &value);
    QVariant identifierUpdatedAtInput() const { return m_identifierUpdatedAtInput; }
    void setIdentifierUpdatedAt(const QVariant &value);
    QString profilePictureUrl() const { return m_profilePictureUrl; }
    void setProfilePictureUrl(const QString &url);

    TextController *usernameController() const { return m_usernameController; }
    TextController *identifierController() const { return m_identifierController; }
    bool isLoading() const { return m_isLoading; }
    bool isSaving() const { return m_isSaving; }
    bool isUsernameEditable() const { return isEditable(m_usernameUpdatedAt, now()); }
    bool isIdentifierEditable() const { return isEditable(m_identifierUpdatedAt, now()); }
    QString usernameCooldownEnd() const { return cooldownText(m_usernameUpdatedAt); }
    QString identifierCooldownEnd() const { return cooldownText(m_identifierUpdatedAt); }
    bool isValid() const;
    bool isChanged() const;
    bool canSubmit() const { return !m_isLoading && !m_isSaving && isChanged() && isValid(); }
    QString activeAvatarSource() const { return m_activeAvatarSource; }
    QVariant activeAvatarBytes() const { return bytesOrNull(m_activeAvatarBytes); }
    UserAvatarPhase avatarPhase() const { return m_avatarPhase; }
    UserAvatarCancelDeleteIcon cancelDeleteIcon() const { return m_cancelDeleteIcon; }
    QString selectedAvatarPath() const { return m_selectedAvatarPath; }
    QVariant selectedAvatarBytes() const { return bytesOrNull(m_selectedAvatarBytes); }
    bool isUploadingAvatar() const { return m_isUploadingAvatar; }
    bool isDeletingAvatar() const { return m_isDeletingAvatar; }
    bool isDraggingAvatar() const { return m_isDraggingAvatar; }
    bool isBusy() const;
    static QStringList avatarNameFilters();
    // "Unsupported file type. Supported avatar types: " and the image types.
    static QString unsupportedAvatarText();

    // A field changed at `updatedAt` may change again once 604,800 s have passed; never a
    // field whose time lies ahead. No time means it never changed.
    static bool isEditable(const std::optional<QDateTime> &updatedAt, const QDateTime &now);
    static std::optional<QDateTime> cooldownEnd(const std::optional<QDateTime> &updatedAt, const QDateTime &now);
    static bool isValidUsername(const QString &text);
    static bool isValidIdentifier(const QString &text);

    // The identifier field's edit, as the field reports it (the text and cursor after it): the
    // controller takes the text after the character filter and the padding formatter, and the
    // cursor to set is returned.
    Q_INVOKABLE int editIdentifier(const QString &text, int cursor);
    // The save button and Enter in either field: runs only when `canSubmit`.
    Q_INVOKABLE void submit();
    // The save itself: does nothing unless valid and not saving.
    QCoro::Task<void> updateUserInfo();
    QCoro::Task<void> fetchUserInfo();

    // The file dialog's pick, checked like a drop: previewed from its path, nothing is read.
    Q_INVOKABLE void onChooseAvatarPressed(const QUrl &file);
    Q_INVOKABLE void setDraggingAvatar(bool dragging);
    // A drop on the box: the first file, when it is an image type; ignored while busy. A file
    // with no local path is taken from `data`, the drop's content under its type.
    Q_INVOKABLE void onAvatarDropped(const QList<QUrl> &files, const QByteArray &data = {});
    // The drop format `onAvatarDropped` reads for these files: the first one's content type when
    // it has no local path and is an image type, else "".
    Q_INVOKABLE QString avatarDropFormat(const QList<QUrl> &files) const;
    Q_INVOKABLE void cancelSelectedAvatar();
    // The cancel/delete button: drops the preview, else asks to delete in the menu around `context`.
    Q_INVOKABLE void pressCancelDelete(QQuickItem *context);
    Q_INVOKABLE void applyAvatar();
    QCoro::Task<void> uploadAvatar();
    void confirmDeleteAvatar(QQuickItem *context);
    QCoro::Task<void> handleDeleteAvatar();

    void classBegin() override {}
    void componentComplete() override;

signals:
    void inputsChanged();
    void changed();
    void notify(const QString &message, NotificationType::Value type);
    void userInfoRefresh();
    // The dashboard's avatar source becomes this local path ("" for none).
    void profilePictureChanged(const QString &source);

private:
    static QDateTime now() { return QDateTime::currentDateTimeUtc(); }
    static QVariant bytesOrNull(const QByteArray &bytes) { return bytes.isEmpty() ? QVariant() : QVariant(bytes); }
    static std::optional<QDateTime> readTime(const QVariant &value);
    QString cooldownText(const std::optional<QDateTime> &updatedAt) const;
    void setActiveAvatar(const std::optional<QString> &source);
    void setPhaseFromActiveAvatar();
    // A picked or dropped file: selected when it is an image type, else the unsupported text.
    void takeAvatarFile(const QUrl &file, const QByteArray &data);
    void setSelectedAvatar(const QString &path, const QString &name, const QByteArray &bytes);
    void clearSelectedAvatar();

    QString m_username;
    QString m_identifier;
    QVariant m_usernameUpdatedAtInput;
    QVariant m_identifierUpdatedAtInput;
    QString m_profilePictureUrl;
    TextController *m_usernameController;
    TextController *m_identifierController;
    bool m_isLoading = true;
    bool m_isSaving = false;
    QString m_freshUsername;
    QString m_freshIdentifier;
    std::optional<QDateTime> m_usernameUpdatedAt;
    std::optional<QDateTime> m_identifierUpdatedAt;
    QString m_activeAvatarSource;
    QByteArray m_activeAvatarBytes;
    UserAvatarPhase m_avatarPhase = UserAvatarPhase::NoAvatar;
    UserAvatarCancelDeleteIcon m_cancelDeleteIcon = UserAvatarCancelDeleteIcon::NoIcon;
    QString m_selectedAvatarPath;
    QString m_selectedAvatarName;
    QByteArray m_selectedAvatarBytes;
    bool m_isUploadingAvatar = false;
    std::shared_ptr<StorageUploadCancelToken> m_avatarUploadCancel;
    bool m_isDeletingAvatar = false;
    bool m_isDraggingAvatar = false;
};
