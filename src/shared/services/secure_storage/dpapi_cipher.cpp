#include "shared/services/secure_storage/dpapi_cipher.h"

#ifdef Q_OS_WIN

#include "shared/services/secure_storage.h"

#include <windows.h>
#include <dpapi.h>

namespace {

DATA_BLOB blobOf(const QByteArray &bytes)
{
    return DATA_BLOB{DWORD(bytes.size()),
                     reinterpret_cast<BYTE *>(const_cast<char *>(bytes.constData()))};
}

// Copies the blob that DPAPI allocated, wipes it and frees it.
QByteArray takeBlob(DATA_BLOB &blob)
{
    QByteArray bytes(reinterpret_cast<const char *>(blob.pbData), qsizetype(blob.cbData));
    SecureZeroMemory(blob.pbData, blob.cbData);
    LocalFree(blob.pbData);
    return bytes;
}

} // namespace

QByteArray DpapiCipher::seal(const QByteArray &plain) const
{
    DATA_BLOB in = blobOf(plain);
    DATA_BLOB out{};
    if (!CryptProtectData(&in, nullptr, nullptr, nullptr, nullptr, CRYPTPROTECT_UI_FORBIDDEN, &out))
        throw SecureStorageError(
            QStringLiteral("CryptProtectData failed (error %1)").arg(GetLastError()));
    return takeBlob(out);
}

QByteArray DpapiCipher::open(const QByteArray &sealed) const
{
    DATA_BLOB in = blobOf(sealed);
    DATA_BLOB out{};
    if (!CryptUnprotectData(&in, nullptr, nullptr, nullptr, nullptr, CRYPTPROTECT_UI_FORBIDDEN,
                            &out))
        throw SecureStorageError(
            QStringLiteral("the file cannot be decrypted (error %1)").arg(GetLastError()));
    return takeBlob(out);
}

#endif
