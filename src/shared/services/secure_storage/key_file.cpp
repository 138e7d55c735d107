#include "shared/services/secure_storage/key_file.h"

#ifndef Q_OS_WIN

#include "shared/services/secure_storage.h"
#include "shared/services/secure_storage/aes_gcm_cipher.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryFile>

#include <openssl/rand.h>

#include <cerrno>
#include <cstring>
#include <unistd.h>

namespace {

QString systemError()
{
    return QString::fromLocal8Bit(std::strerror(errno));
}

} // namespace

KeyFile::KeyFile(QString path) : m_path(std::move(path)) {}

std::optional<QByteArray> KeyFile::read() const
{
    QFile file(m_path);
    if (!file.exists())
        return std::nullopt;
    if (!file.open(QIODevice::ReadOnly))
        throw SecureStorageError(QStringLiteral("cannot read the key file: %1").arg(file.errorString()));
    QByteArray key = file.read(AesGcmCipher::keySize + 1);
    if (key.size() != AesGcmCipher::keySize)
        return std::nullopt;
    return key;
}

QByteArray KeyFile::readOrCreate() const
{
    if (auto key = read())
        return *key;
    // A damaged key cannot open anything; a fresh one lets the store start again.
    remove();

    const QString folder = QFileInfo(m_path).absolutePath();
    if (!QDir().mkpath(folder))
        throw SecureStorageError(QStringLiteral("cannot create the folder of the key file"));

    QByteArray key(AesGcmCipher::keySize, Qt::Uninitialized);
    if (RAND_bytes(reinterpret_cast<unsigned char *>(key.data()), int(key.size())) != 1)
        throw SecureStorageError(QStringLiteral("no random bytes for the key"));

    // Temporary files are created readable by the owner only. Linking the finished file to its
    // name makes it appear whole, and only once: a process that loses the race uses the winner's.
    QTemporaryFile file(folder + QStringLiteral("/secure_storage.key.XXXXXX"));
    if (!file.open())
        throw SecureStorageError(QStringLiteral("cannot create the key file: %1").arg(file.errorString()));
    if (file.write(key) != key.size() || !file.flush() || ::fsync(file.handle()) != 0)
        throw SecureStorageError(QStringLiteral("cannot write the key file: %1").arg(file.errorString()));
    if (::link(QFile::encodeName(file.fileName()).constData(), QFile::encodeName(m_path).constData()) != 0) {
        if (errno != EEXIST)
            throw SecureStorageError(QStringLiteral("cannot create the key file: %1").arg(systemError()));
        if (auto existing = read())
            return *existing;
        throw SecureStorageError(QStringLiteral("the key file is damaged"));
    }
    return key;
}

void KeyFile::remove() const
{
    QFile::remove(m_path);
}

#endif
