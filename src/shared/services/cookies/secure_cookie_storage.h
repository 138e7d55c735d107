#pragma once

#include <QCoroTask>
#include <QString>
#include <optional>

class SecureStorage;

// The cookie jar's storage: every key goes into the secure store behind a prefix.
class SecureCookieStorage
{
public:
    explicit SecureCookieStorage(SecureStorage *store, QString prefix = QStringLiteral("cookie_"));

    QCoro::Task<std::optional<QString>> read(QString key);
    QCoro::Task<void> write(QString key, QString value);
    QCoro::Task<void> remove(QString key);
    // Deletes every key of the store that begins with the prefix, also keys of hosts that the
    // jar's index no longer names.
    QCoro::Task<void> deleteAll();

private:
    SecureStorage *m_store;
    QString m_prefix;
};
