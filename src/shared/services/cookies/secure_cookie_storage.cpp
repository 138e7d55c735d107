/*
 * Keeps the jar's keys apart from the rest of the shared secure store by prefixing them: by
 * default ".index" is stored as "cookie_.index".
 */
#include "shared/services/cookies/secure_cookie_storage.h"

#include "shared/services/secure_storage.h"

SecureCookieStorage::SecureCookieStorage(SecureStorage *store, QString prefix)
    : m_store(store), m_prefix(std::move(prefix))
{
}

QCoro::Task<std::optional<QString>> SecureCookieStorage::read(QString key)
{
    co_return co_await m_store->read(m_prefix + key);
}

QCoro::Task<void> SecureCookieStorage::write(QString key, QString value)
{
    co_await m_store->write(m_prefix + key, std::move(value));
}

QCoro::Task<void> SecureCookieStorage::remove(QString key) { co_await m_store->remove(m_prefix + key); }

QCoro::Task<void> SecureCookieStorage::deleteAll()
{
    const auto entries = co_await m_store->readAll();
    // These keys carry the prefix already, so they go straight to the store; this class's own
    // remove would add it twice.
    for (const auto &[key, value] : entries) {
        if (key.startsWith(m_prefix))
            co_await m_store->remove(key);
    }
}
