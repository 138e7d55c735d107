/*
 * Keeps accounts with salted password hashes, and the access and refresh tokens issued for them.
 * Accounts enter either through registerAccount, which validates its input, or through
 * addGeneratedAccount, which does not, and both record the id in m_order as well as in m_accounts.
 * Tokens are random strings that map to a user id and an expiry time, and looking one up also
 * requires the account to exist.
 */
#include "accounts/account_store.h"

#include <QRandomGenerator>
#include <QRegularExpression>
#include <QUuid>

#include <openssl/evp.h>

namespace {

// PBKDF2 gives the same 32 bytes for the same password and salt, which is what authenticate relies
// on. Changing the round count or the digest makes the hashes already stored stop matching.
QByteArray hashPassword(const QString &password, const QByteArray &salt)
{
    const QByteArray utf8 = password.toUtf8();
    QByteArray out(32, Qt::Uninitialized);
    PKCS5_PBKDF2_HMAC(utf8.constData(), int(utf8.size()), reinterpret_cast<const unsigned char *>(salt.constData()),
                      int(salt.size()), 20000, EVP_sha256(), int(out.size()),
                      reinterpret_cast<unsigned char *>(out.data()));
    return out;
}

// The buffer is filled in 32-bit words, so count must be a multiple of 4: 16 bytes are 4 words,
// while a remainder would stay uninitialized.
QByteArray randomBytes(int count)
{
    QByteArray bytes(count, Qt::Uninitialized);
    QRandomGenerator::system()->fillRange(reinterpret_cast<quint32 *>(bytes.data()), count / 4);
    return bytes;
}

// The loop runs over the full length whatever it finds, so its duration does not tell where the
// first difference lies.
bool constantTimeEqual(const QByteArray &a, const QByteArray &b)
{
    if (a.size() != b.size())
        return false;
    unsigned char diff = 0;
    for (qsizetype i = 0; i < a.size(); ++i)
        diff |= static_cast<unsigned char>(a[i] ^ b[i]);
    return diff == 0;
}

} // namespace

// The byte count is rounded up to the multiple of 4 that randomBytes needs: 6 becomes (6 + 3) / 4
// * 4 = 8 bytes, which makes 11 characters without padding.
QString randomToken(int bytes)
{
    return QString::fromLatin1(randomBytes((bytes + 3) / 4 * 4).toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals));
}

bool AccountStore::validUsername(const QString &username)
{
    static const QRegularExpression pattern(QStringLiteral("^[a-zA-Z0-9._-]{3,32}$"));
    return pattern.match(username).hasMatch();
}

bool AccountStore::validIdentifier(const QString &identifier)
{
    static const QRegularExpression pattern(QStringLiteral("^[A-Z0-9]{4}$"));
    return pattern.match(identifier).hasMatch();
}

// The username is compared without regard to case, the identifier exactly. exceptUserId leaves one
// account out of the search, so that its own tag does not count as taken.
bool AccountStore::tagTaken(const QString &username, const QString &identifier, const QString &exceptUserId) const
{
    for (const auto &[id, account] : m_accounts) {
        if (account.id != exceptUserId && account.username.compare(username, Qt::CaseInsensitive) == 0
            && account.identifier == identifier)
            return true;
    }
    return false;
}

// Draws until the tag is free. When registerAccount calls it, no account has the username yet, so
// the first draw is accepted.
QString AccountStore::freeIdentifier(const QString &username) const
{
    static const char alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    for (;;) {
        QString identifier;
        for (int i = 0; i < 4; ++i)
            identifier += QLatin1Char(alphabet[QRandomGenerator::global()->bounded(36)]);
        if (!tagTaken(username, identifier, {}))
            return identifier;
    }
}

// The checks run in a fixed order and the first that fails decides the result, with nothing stored
// and newId untouched. Usernames must be unique regardless of case here, whatever the identifier.
AccountStore::RegisterResult AccountStore::registerAccount(const QString &email, const QString &username,
                                                           const QString &password, QString *newId)
{
    static const QRegularExpression emailPattern(QStringLiteral("^[^@\\s]+@[^@\\s]+\\.[^@\\s]+$"));
    if (!emailPattern.match(email).hasMatch())
        return RegisterResult::InvalidEmail;
    if (!validUsername(username))
        return RegisterResult::InvalidUsername;
    if (password.size() < 8)
        return RegisterResult::InvalidPassword;
    if (byEmail(email))
        return RegisterResult::EmailTaken;
    for (const auto &[id, account] : m_accounts) {
        if (account.username.compare(username, Qt::CaseInsensitive) == 0)
            return RegisterResult::UsernameTaken;
    }
    Account account;
    account.id = QUuid::createUuid().toString(QUuid::WithoutBraces);
    account.email = email;
    account.username = username;
    account.identifier = freeIdentifier(username);
    account.salt = randomBytes(16);
    account.passwordHash = hashPassword(password, account.salt);
    account.creationDate = wire_time::now();
    m_order.append(account.id);
    if (newId)
        *newId = account.id;
    // The id is copied because the account is moved from in the next call.
    const QString id = account.id;
    m_accounts.insert_or_assign(id, std::move(account));
    return RegisterResult::Created;
}

// Sets no password hash and checks nothing, so the caller must see to it that the username and
// identifier are free.
QString AccountStore::addGeneratedAccount(const QString &username, const QString &identifier, wire_time::Instant created)
{
    Account account;
    account.id = QUuid::createUuid().toString(QUuid::WithoutBraces);
    account.email = username.toLower() + QStringLiteral("@crowd.corvalen.test");
    account.username = username;
    account.identifier = identifier;
    account.creationDate = created;
    const QString id = account.id;
    m_order.append(id);
    m_accounts.insert_or_assign(id, std::move(account));
    return id;
}

// Returns null for an unknown email and for a wrong password alike, so the caller cannot tell
// which it was.
const Account *AccountStore::authenticate(const QString &email, const QString &password) const
{
    const Account *account = byEmail(email);
    if (!account || !constantTimeEqual(hashPassword(password, account->salt), account->passwordHash))
        return nullptr;
    return account;
}

Account *AccountStore::byId(const QString &id)
{
    const auto it = m_accounts.find(id);
    return it == m_accounts.end() ? nullptr : &it->second;
}

const Account *AccountStore::byEmail(const QString &email) const
{
    for (const auto &[id, account] : m_accounts) {
        if (account.email.compare(email, Qt::CaseInsensitive) == 0)
            return &account;
    }
    return nullptr;
}

// Tokens are keyed by their own text, so a new one leaves the user's earlier tokens valid.
QString AccountStore::issueAccessToken(const QString &userId)
{
    const QString token = randomToken();
    m_accessTokens.insert(token, {userId, wire_time::now() + m_accessLifetime});
    return token;
}

QString AccountStore::issueRefreshToken(const QString &userId)
{
    const QString token = randomToken();
    m_refreshTokens.insert(token, {userId, wire_time::now() + m_refreshLifetime});
    return token;
}

std::optional<QString> AccountStore::userForAccessToken(const QString &token) const
{
    const auto it = m_accessTokens.find(token);
    // A token is already invalid at the very instant it expires: issued at 100 with a lifetime of
    // 60, it fails from 160 on.
    if (it == m_accessTokens.end() || it->expires <= wire_time::now() || !m_accounts.count(it->userId))
        return std::nullopt;
    return it->userId;
}

std::optional<QString> AccountStore::userForRefreshToken(const QString &token) const
{
    const auto it = m_refreshTokens.find(token);
    if (it == m_refreshTokens.end() || it->expires <= wire_time::now() || !m_accounts.count(it->userId))
        return std::nullopt;
    return it->userId;
}

// Refresh tokens are kept, so userForRefreshToken goes on answering for them.
void AccountStore::expireAccessTokens()
{
    m_accessTokens.clear();
}
