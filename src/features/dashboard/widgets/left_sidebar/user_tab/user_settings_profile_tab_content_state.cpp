/*
 * Loads, checks and saves the username and identifier of the profile tab. The values given by QML
 * fill the fields first, then fetchUserInfo replaces them with the server's and ends the loading
 * state. The "fresh" members hold the last known saved values; comparing the fields with them
 * decides what counts as changed and what updateUserInfo sends. Each of the two fields has its own
 * cooldown, counted from its last update, during which it is neither validated nor sent.
 */
#include "user_settings_profile_tab_content_state.h"

#include <QFileInfo>
#include <QRegularExpression>

#include "features/dashboard/services/users/user_services.h"
#include "features/dashboard/utils/padded_identifier_formatter.h"
#include "shared/services/http/http_error.h"
#include "shared/services/uploads/storage_upload.h"
#include "shared/utils/app_formatters.h"
#include "shared/utils/date_time.h"
#include "shared/utils/form_rules.h"
#include "shared/utils/profile_picture_urls.h"
#include "shared/utils/unhandled_task.h"

UserSettingsProfileTabContentState::UserSettingsProfileTabContentState(QObject *parent)
    : QObject(parent), m_usernameController(new TextController(this)), m_identifierController(new TextController(this))
{
    // Validity and the changed state are computed from the controllers' text, so an edit has to be
    // announced as a change of this object too.
    connect(m_usernameController, &TextController::textChanged, this, &UserSettingsProfileTabContentState::changed);
    connect(m_identifierController, &TextController::textChanged, this, &UserSettingsProfileTabContentState::changed);
}

UserSettingsProfileTabContentState::~UserSettingsProfileTabContentState()
{
    // The token is set only around the transfer to storage. Cancelling stops a transfer whose
    // result nobody would use; the coroutine then finds its pointer null and returns.
    if (m_avatarUploadCancel)
        m_avatarUploadCancel->cancel();
}

// Like the setters below, it only stores the input. The text fields and times are filled from the
// inputs in componentComplete, so a later change here does not reach them.
void UserSettingsProfileTabContentState::setUsername(const QString &username)
{
    m_username = username;
    emit inputsChanged();
}

void UserSettingsProfileTabContentState::setIdentifier(const QString &identifier)
{
    m_identifier = identifier;
    emit inputsChanged();
}

void UserSettingsProfileTabContentState::setUsernameUpdatedAt(const QVariant &value)
{
    m_usernameUpdatedAtInput = value;
    emit inputsChanged();
}

void UserSettingsProfileTabContentState::setIdentifierUpdatedAt(const QVariant &value)
{
    m_identifierUpdatedAtInput = value;
    emit inputsChanged();
}

void UserSettingsProfileTabContentState::setProfilePictureUrl(const QString &url)
{
    m_profilePictureUrl = url;
    emit inputsChanged();
}

// QML calls this once the initial properties are set, so the order in which they were assigned
// does not matter. The given values are shown at once and stay if the request fails.
void UserSettingsProfileTabContentState::componentComplete()
{
    m_freshUsername = m_username;
    m_freshIdentifier = m_identifier;
    m_usernameUpdatedAt = readTime(m_usernameUpdatedAtInput);
    m_identifierUpdatedAt = readTime(m_identifierUpdatedAtInput);
    m_usernameController->setText(m_username);
    m_identifierController->setText(m_identifier);
    emit changed();
    UnhandledTask::start(fetchUserInfo());
}

// Accepts a QDateTime or a string that can be parsed. Anything else, an invalid time included,
// gives no value, which isEditable takes as no cooldown.
std::optional<QDateTime> UserSettingsProfileTabContentState::readTime(const QVariant &value)
{
    if (value.metaType() == QMetaType::fromType<QDateTime>()) {
        const QDateTime time = value.toDateTime();
        return time.isValid() ? std::optional<QDateTime>(time) : std::nullopt;
    }
    if (value.metaType() == QMetaType::fromType<QString>()) {
        if (const auto parsed = DateTime::parse(value.toString()))
            return parsed->toQDateTime();
    }
    return std::nullopt;
}

// A field without a recorded update is editable. The limit itself counts as over: exactly
// cooldownSeconds after the update the field can be edited again.
bool UserSettingsProfileTabContentState::isEditable(const std::optional<QDateTime> &updatedAt, const QDateTime &now)
{
    if (!updatedAt)
        return true;
    // Whole days, truncated toward zero: a time ahead of now gives a negative count.
    return updatedAt->secsTo(now) >= cooldownSeconds;
}

std::optional<QDateTime> UserSettingsProfileTabContentState::cooldownEnd(const std::optional<QDateTime> &updatedAt, const QDateTime &now)
{
    if (!updatedAt || isEditable(updatedAt, now))
        return std::nullopt;
    // Counted from the update, not from now: for a change made 100 seconds ago, the end lies
    // cooldownSeconds minus 100 seconds ahead.
    return updatedAt->addSecs(cooldownSeconds);
}

QString UserSettingsProfileTabContentState::cooldownText(const std::optional<QDateTime> &updatedAt) const
{
    const auto end = cooldownEnd(updatedAt, now());
    return end ? AppFormatters::formatExactDate(*end) : QString();
}

bool UserSettingsProfileTabContentState::isValidUsername(const QString &text)
{
    // Static, so the pattern is built on the first call and reused as the user types.
    static const QRegularExpression pattern(FormRules::usernamePattern());
    return pattern.match(text).hasMatch();
}

bool UserSettingsProfileTabContentState::isValidIdentifier(const QString &text)
{
    // Four capitals or digits: "AB12" passes, "ab12" and "AB1" do not.
    static const QRegularExpression pattern(QStringLiteral("^[A-Z0-9]{4}$"));
    return pattern.match(text).hasMatch();
}

bool UserSettingsProfileTabContentState::isValid() const
{
    // A locked field counts as valid whatever it holds. It will not be sent, so an old value that
    // breaks today's pattern must not block saving the other field.
    return (!isUsernameEditable() || isValidUsername(m_usernameController->text()))
        && (!isIdentifierEditable() || isValidIdentifier(m_identifierController->text()));
}

bool UserSettingsProfileTabContentState::isChanged() const
{
    // Typing the saved value back makes the field unchanged again.
    return (isUsernameEditable() && m_usernameController->text() != m_freshUsername)
        || (isIdentifierEditable() && m_identifierController->text() != m_freshIdentifier);
}

// Filters the typed text, then formats it, and returns where the view should put the cursor, since
// formatting can move it. The cursor is passed as both ends of the selection, meaning nothing is
// selected.
int UserSettingsProfileTabContentState::editIdentifier(const QString &text, int cursor)
{
    const IdentifierEdit edit = PaddedIdentifierFormatter::formatEditUpdate(PaddedIdentifierFormatter::filter({text, cursor, cursor}));
    m_identifierController->setText(edit.text);
    return edit.selectionStart;
}

// A given source is used as it stands, even when empty. Without one, the URL from QML is the
// fallback, but only if it names an existing file; http and https addresses are not taken, which
// leaves the source empty.
void UserSettingsProfileTabContentState::setActiveAvatar(const std::optional<QString> &source)
{
    QString chosen = source.value_or(QString());
    if (!source) {
        const bool remote = m_profilePictureUrl.startsWith(QLatin1String("http://")) || m_profilePictureUrl.startsWith(QLatin1String("https://"));
        if (!m_profilePictureUrl.isEmpty() && !remote && QFileInfo::exists(m_profilePictureUrl))
            chosen = m_profilePictureUrl;
    }
    m_activeAvatarSource = chosen;
    // A preview keeps its phase; the new active avatar takes over when cancelSelectedAvatar runs.
    if (m_avatarPhase != UserAvatarPhase::AvatarPreview)
        setPhaseFromActiveAvatar();
}

QCoro::Task<void> UserSettingsProfileTabContentState::fetchUserInfo()
{
    QPointer<UserSettingsProfileTabContentState> self(this);
    try {
        // Named, not temporaries of the co_await: g++ 12 destroys those twice.
        const GetUserInfoService service{ApiRequestService()};
        const auto response = co_await service.request();
        if (!self)
            co_return;
        const UserInfo &user = response.data.data;
        // Saved values and field texts are set from the same reply, so the form starts out
        // unchanged. Text typed before the reply came is replaced.
        m_freshUsername = user.username;
        m_freshIdentifier = user.identifier;
        m_usernameUpdatedAt = user.usernameUpdatedAt ? std::optional<QDateTime>(user.usernameUpdatedAt->toQDateTime()) : std::nullopt;
        m_identifierUpdatedAt = user.identifierUpdatedAt ? std::optional<QDateTime>(user.identifierUpdatedAt->toQDateTime()) : std::nullopt;
        m_usernameController->setText(user.username);
        m_identifierController->setText(user.identifier);
        setActiveAvatar(profilePictureUrlFromS3Key(user.profilePictureThumbnailS3Key));
    } catch (...) {
        if (!self)
            co_return;
        // The names and times from componentComplete stay in use; only the avatar needs a
        // fallback. The user is not notified.
        setActiveAvatar(std::nullopt);
    }
    // Reached after success and failure, since isBusy refuses the avatar actions until loading
    // ends.
    m_isLoading = false;
    emit changed();
}

void UserSettingsProfileTabContentState::submit()
{
    if (canSubmit())
        UnhandledTask::start(updateUserInfo());
}

QCoro::Task<void> UserSettingsProfileTabContentState::updateUserInfo()
{
    if (!isValid() || m_isSaving)
        co_return;
    QPointer<UserSettingsProfileTabContentState> self(this);
    m_isSaving = true;
    emit changed();
    // The texts and the changed flags are taken before the wait. The user may go on typing
    // meanwhile, and what is recorded as saved must be what was sent.
    const QString usernameText = m_usernameController->text();
    const QString identifierText = m_identifierController->text();
    const bool usernameChanged = isUsernameEditable() && usernameText != m_freshUsername;
    const bool identifierChanged = isIdentifierEditable() && identifierText != m_freshIdentifier;
    // Named, not temporaries of the co_await: g++ 12 destroys those twice.
    const std::optional<QString> sentIdentifier = identifierChanged ? std::optional<QString>(identifierText) : std::nullopt;
    // No value stands for an unchanged field: if only the username was edited, it is passed and
    // the identifier is left unset.
    const std::optional<QString> sentUsername = usernameChanged ? std::optional<QString>(usernameText) : std::nullopt;
    const UpdateUserInfoService service{ApiRequestService()};
    // Filled by the handlers and shown only after the check on `self`, as the tab may be gone when
    // the exception arrives.
    QString failure;
    try {
        const auto response = co_await service.request(sentIdentifier, sentUsername);
        if (!self)
            co_return;
        m_isSaving = false;
        emit changed();
        // A reply can arrive normally and still carry an error. The saved values then stay as they
        // were, so the form still counts as changed and no cooldown starts.
        if (response.data.error) {
            emit notify(*response.data.error, NotificationType::Error);
            co_return;
        }
        emit notify(response.data.message, NotificationType::Success);
        // The moment of the reply starts the cooldown of the fields that were sent, without
        // fetching the user again. The other field keeps its own time.
        const QDateTime savedAt = now();
        if (usernameChanged) {
            m_freshUsername = usernameText;
            m_usernameUpdatedAt = savedAt;
        }
        if (identifierChanged) {
            m_freshIdentifier = identifierText;
            m_identifierUpdatedAt = savedAt;
        }
        emit changed();
        emit userInfoRefresh();
        co_return;
    } catch (const HttpError &error) {
        // The server's own message is preferred, with the general text used when the reply has
        // none.
        failure = error.replyMessage().value_or(QStringLiteral("Something went terribly wrong. Please try again."));
    } catch (...) {
        failure = QStringLiteral("An unexpected error occurred.");
    }
    if (!self)
        co_return;
    m_isSaving = false;
    emit changed();
    emit notify(failure, NotificationType::Error);
}
