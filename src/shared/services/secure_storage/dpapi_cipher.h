#pragma once

#include "shared/services/secure_storage/secure_storage_cipher.h"

#ifdef Q_OS_WIN

// Windows data protection for the current user: the file is the blob that CryptProtectData
// makes of the JSON text.
class DpapiCipher : public SecureStorageCipher
{
public:
    QByteArray seal(const QByteArray &plain) const override;
    QByteArray open(const QByteArray &sealed) const override;
};

#endif
