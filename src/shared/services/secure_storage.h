#pragma once

#include <QCoroTask>
#include <QString>
#include <memory>
#include <optional>
#include <stdexcept>
#include <utility>
#include <vector>

// The per-user encrypted key-value store: string keys and values kept in one file in the
// application-support folder. Operations run one at a time in the order they are issued. The
// first one reads and decrypts the file; the entries are then kept in memory, so later reads do no
// file work, and every change rewrites the whole file before the memory takes it: a change that
// fails leaves both as they were. A store is the only writer of its file while it lives. A file
// that cannot be decrypted or parsed, or does not hold a JSON object, is deleted and the operation
// fails with SecureStorageError; the next operation starts again from the file.
// A store is used from the thread that made it and outlives the operations it runs. The file
// format and where the key lives: docs/secure_storage_format.md.
class SecureStorageError : public std::runtime_error
{
public:
    explicit SecureStorageError(const QString &message);
    QString message() const { return QString::fromUtf8(what()); }
};

class SecureStorage
{
public:
    // The store of this user (Qt's AppDataLocation); created on first use.
    static SecureStorage &instance();

    // A store whose file lives in the given folder (tests point it at a temporary folder).
    explicit SecureStorage(const QString &directory);
    ~SecureStorage();
    SecureStorage(const SecureStorage &) = delete;
    SecureStorage &operator=(const SecureStorage &) = delete;

    QCoro::Task<std::optional<QString>> read(QString key);
    QCoro::Task<void> write(QString key, QString value);
    QCoro::Task<void> remove(QString key);
    // Every entry, in the order of the stored object.
    QCoro::Task<std::vector<std::pair<QString, QString>>> readAll();
    // Resolves the key, which may wait for the Secret Service, ahead of the first operation.
    // After a failure the key stays unresolved and the next operation tries again.
    QCoro::Task<void> prepareKey();

private:
    class Impl;
    std::unique_ptr<Impl> m_impl;
};
