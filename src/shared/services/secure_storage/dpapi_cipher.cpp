/*
 * Passes the store's bytes through the Windows calls for the current user and turns their
 * Win32Error into SecureStorageError, keeping the error code in the message.
 */
#include "shared/services/secure_storage/dpapi_cipher.h"

#ifdef Q_OS_WIN

#include "platform/windows/dpapi.h"
#include "platform/windows/win32_error.h"
#include "shared/services/secure_storage.h"

using platform::windows::Win32Error;

namespace {

// A view without a copy, valid only while the array lives unchanged.
std::span<const std::byte> bytesOf(const QByteArray &array)
{
    return std::as_bytes(std::span(array.constData(), std::size_t(array.size())));
}

// Copies the bytes, since the vector is a temporary at both calls.
QByteArray arrayOf(const std::vector<std::byte> &bytes)
{
    return QByteArray(reinterpret_cast<const char *>(bytes.data()), qsizetype(bytes.size()));
}

} // namespace

QByteArray DpapiCipher::seal(const QByteArray &plain) const
{
    try {
        return arrayOf(platform::windows::sealForCurrentUser(bytesOf(plain)));
    } catch (const Win32Error &error) {
        throw SecureStorageError(QStringLiteral("CryptProtectData failed (error %1)").arg(error.code()));
    }
}

QByteArray DpapiCipher::open(const QByteArray &sealed) const
{
    try {
        return arrayOf(platform::windows::openForCurrentUser(bytesOf(sealed)));
    } catch (const Win32Error &error) {
        // SecureStorage's load() catches this type to delete the unreadable file.
        throw SecureStorageError(
            QStringLiteral("the file cannot be decrypted (error %1)").arg(error.code()));
    }
}

#endif
