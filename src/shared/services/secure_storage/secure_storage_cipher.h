#pragma once

#include <QByteArray>

// Turns the store's JSON text into the bytes of its file and back. open() throws
// SecureStorageError when the bytes cannot be decrypted.
class SecureStorageCipher
{
public:
    virtual ~SecureStorageCipher() = default;
    virtual QByteArray seal(const QByteArray &plain) const = 0;
    virtual QByteArray open(const QByteArray &sealed) const = 0;
};
