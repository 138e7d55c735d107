#pragma once

#include "shared/services/secure_storage/secure_storage_cipher.h"

// The file layout: "CVS1", a 12-byte nonce drawn fresh for every seal, then the AES-256-GCM
// ciphertext with its 16-byte tag appended. No additional authenticated data.
class AesGcmCipher : public SecureStorageCipher
{
public:
    static constexpr int keySize = 32;
    static constexpr int nonceSize = 12;
    static constexpr int tagSize = 16;

    // key holds keySize bytes.
    explicit AesGcmCipher(QByteArray key);
    ~AesGcmCipher() override;

    QByteArray seal(const QByteArray &plain) const override;
    QByteArray open(const QByteArray &sealed) const override;

    static QByteArray magic();

private:
    QByteArray m_key;
};
