/*
 * Encrypts and authenticates the store's bytes through OpenSSL's EVP calls. seal() builds the
 * whole file image in one buffer, and open() computes the same offsets to take it apart after
 * checking its start and length. Each failed step throws SecureStorageError, so a caller gets
 * either a complete result or none.
 */
#include "shared/services/secure_storage/aes_gcm_cipher.h"

#include "shared/services/secure_storage.h"

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/rand.h>

#include <algorithm>
#include <memory>

namespace {

using CipherContext = std::unique_ptr<EVP_CIPHER_CTX, decltype(&EVP_CIPHER_CTX_free)>;

// The unique_ptr frees the context on every way out, including the throws in seal() and open().
CipherContext newContext()
{
    CipherContext context(EVP_CIPHER_CTX_new(), &EVP_CIPHER_CTX_free);
    if (!context)
        throw SecureStorageError(QStringLiteral("out of memory for the cipher"));
    return context;
}

const unsigned char *bytes(const QByteArray &array)
{
    return reinterpret_cast<const unsigned char *>(array.constData());
}

// data() detaches the array first, so writing through this pointer does not change another array
// that shares the buffer.
unsigned char *bytes(QByteArray &array)
{
    return reinterpret_cast<unsigned char *>(array.data());
}

} // namespace

AesGcmCipher::AesGcmCipher(QByteArray key) : m_key(std::move(key))
{
    Q_ASSERT(m_key.size() == keySize);
}

AesGcmCipher::~AesGcmCipher()
{
    // OPENSSL_cleanse is not optimised away, as a plain memset before the release of the memory
    // could be.
    OPENSSL_cleanse(m_key.data(), size_t(m_key.size()));
}

QByteArray AesGcmCipher::magic()
{
    return QByteArrayLiteral("CVS1");
}

QByteArray AesGcmCipher::seal(const QByteArray &plain) const
{
    const qsizetype headerSize = magic().size() + nonceSize;
    // GCM ciphertext is as long as its plain text: the 2 bytes of {} make 4 + 12 + 2 + 16 = 34
    // bytes.
    QByteArray sealed(headerSize + plain.size() + tagSize, Qt::Uninitialized);
    std::copy_n(magic().constData(), magic().size(), sealed.data());
    unsigned char *nonce = bytes(sealed) + magic().size();
    // Drawn straight into its place in the file. A nonce must not repeat under one key, or GCM
    // loses its protection.
    if (RAND_bytes(nonce, nonceSize) != 1)
        throw SecureStorageError(QStringLiteral("no random bytes for the nonce"));

    auto context = newContext();
    int written = 0;
    int finalWritten = 0;
    unsigned char *out = bytes(sealed) + headerSize;
    // The order is fixed: the tag exists only after the final call. That call adds no bytes in
    // GCM, so the tag lands right behind the ciphertext.
    if (EVP_EncryptInit_ex(context.get(), EVP_aes_256_gcm(), nullptr, bytes(m_key), nonce) != 1
        || EVP_EncryptUpdate(context.get(), out, &written, bytes(plain), int(plain.size())) != 1
        || EVP_EncryptFinal_ex(context.get(), out + written, &finalWritten) != 1
        || EVP_CIPHER_CTX_ctrl(context.get(), EVP_CTRL_GCM_GET_TAG, tagSize,
                               out + written + finalWritten)
               != 1)
        throw SecureStorageError(QStringLiteral("encryption failed"));
    return sealed;
}

QByteArray AesGcmCipher::open(const QByteArray &sealed) const
{
    const qsizetype headerSize = magic().size() + nonceSize;
    if (!sealed.startsWith(magic()))
        throw SecureStorageError(QStringLiteral("the file does not start with \"CVS1\""));
    // The shortest file is 4 + 12 + 16 = 32 bytes, with no ciphertext; below that cipherSize would
    // be negative.
    if (sealed.size() < headerSize + tagSize)
        throw SecureStorageError(QStringLiteral("the file is truncated"));

    const int cipherSize = int(sealed.size() - headerSize - tagSize);
    const unsigned char *nonce = bytes(sealed) + magic().size();
    const unsigned char *cipherText = nonce + nonceSize;
    // A copy that can be written to, because the control call takes a non-const pointer.
    QByteArray tag = sealed.right(tagSize);
    QByteArray plain(cipherSize, Qt::Uninitialized);

    auto context = newContext();
    int written = 0;
    int finalWritten = 0;
    // The tag must be set before the final call, which compares it. The update has by then filled
    // plain with unverified bytes, so plain is returned only when the final call succeeds.
    if (EVP_DecryptInit_ex(context.get(), EVP_aes_256_gcm(), nullptr, bytes(m_key), nonce) != 1
        || EVP_DecryptUpdate(context.get(), bytes(plain), &written, cipherText, cipherSize) != 1
        || EVP_CIPHER_CTX_ctrl(context.get(), EVP_CTRL_GCM_SET_TAG, tagSize, bytes(tag)) != 1
        || EVP_DecryptFinal_ex(context.get(), bytes(plain) + written, &finalWritten) != 1)
        throw SecureStorageError(
            QStringLiteral("the file cannot be decrypted (wrong key or damaged data)"));
    return plain;
}
