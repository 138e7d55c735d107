#pragma once

#include "http/http_date.h"

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QString>

#include <chrono>
#include <optional>
#include <unordered_map>

struct Account
{
    QString id;
    QString email;
    QString username;
    QString identifier;  // four capital letters or digits, shown after "#"
    QByteArray salt;
    QByteArray passwordHash;
    wire_time::Instant creationDate;
    std::optional<wire_time::Instant> usernameUpdatedAt;
    std::optional<wire_time::Instant> identifierUpdatedAt;
    std::optional<QString> profilePictureMediaId;
    std::optional<QString> profilePictureS3Key;
    std::optional<QString> profilePictureThumbnailS3Key;
};

// Accounts with salted password hashes, and the access and refresh tokens handed out for them.
class AccountStore
{
public:
    enum class RegisterResult { Created, EmailTaken, UsernameTaken, InvalidEmail, InvalidUsername, InvalidPassword };

    RegisterResult registerAccount(const QString &email, const QString &username, const QString &password,
                                   QString *newId = nullptr);
    const Account *authenticate(const QString &email, const QString &password) const;
    // An account of a generated crowd, unique by construction so nothing is looked up; it has
    // no password, so nobody signs in as it. Returns its id.
    QString addGeneratedAccount(const QString &username, const QString &identifier, wire_time::Instant created);

    Account *byId(const QString &id);
    const Account *byEmail(const QString &email) const;
    const QList<QString> &ids() const { return m_order; }

    QString issueAccessToken(const QString &userId);
    QString issueRefreshToken(const QString &userId);
    // The user of a token that is known and not expired.
    std::optional<QString> userForAccessToken(const QString &token) const;
    std::optional<QString> userForRefreshToken(const QString &token) const;
    void expireAccessTokens();

    void setAccessTokenLifetime(std::chrono::seconds lifetime) { m_accessLifetime = lifetime; }
    void setRefreshTokenLifetime(std::chrono::seconds lifetime) { m_refreshLifetime = lifetime; }
    std::chrono::seconds refreshTokenLifetime() const { return m_refreshLifetime; }

    static bool validUsername(const QString &username);
    static bool validIdentifier(const QString &identifier);
    bool tagTaken(const QString &username, const QString &identifier, const QString &exceptUserId) const;

private:
    struct Token
    {
        QString userId;
        wire_time::Instant expires;
    };
    QString freeIdentifier(const QString &username) const;

    // Node-based, so references stay valid while other entries come and go.
    std::unordered_map<QString, Account> m_accounts;
    QList<QString> m_order;
    QHash<QString, Token> m_accessTokens;
    QHash<QString, Token> m_refreshTokens;
    std::chrono::seconds m_accessLifetime{900};
    std::chrono::seconds m_refreshLifetime{60 * 60 * 24 * 30};
};

// Random URL-safe text from the system's secure generator.
QString randomToken(int bytes = 32);
