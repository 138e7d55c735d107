/*
 * Builds and opens the store's file with AES-256-GCM through OpenSSL. The bytes are the magic
 * "CVS1", a 12-byte nonce, the ciphertext and a 16-byte tag; seal() joins them and open() cuts
 * them apart at the same fixed offsets. readAll() and writeAll() carry the raw bytes from and to
 * disk, so a test can alter them in between.
 */
#pragma once

// An independent reader and writer of the Linux secure storage file, written from its
// documented layout, so the tests check the format and not only the store's own round trip.

#include <QByteArray>
#include <QFile>
#include <QString>

#include <openssl/evp.h>
#include <openssl/rand.h>

#include <memory>
#include <optional>

namespace StoreFile {

inline QByteArray randomBytes(int size)
{
    QByteArray bytes(size, Qt::Uninitialized);
    RAND_bytes(reinterpret_cast<unsigned char *>(bytes.data()), size);
    return bytes;
}

inline QByteArray nonceOf(const QByteArray &file)
{
    return file.mid(4, 12);
}

// The key must hold 32 bytes, as the cipher reads that many from the pointer whatever the array's
// size. GCM does not pad: the 9 bytes of {"a":"1"} make a file of 4 + 12 + 9 + 16 = 41.
inline QByteArray seal(const QByteArray &key, const QByteArray &plain)
{
    const QByteArray nonce = randomBytes(12);
    QByteArray out(plain.size() + 16, Qt::Uninitialized);
    auto *ctx = EVP_CIPHER_CTX_new();
    int n = 0;
    int m = 0;
    auto *o = reinterpret_cast<unsigned char *>(out.data());
    EVP_EncryptInit_ex(ctx, EVP_aes_256_gcm(), nullptr,
                       reinterpret_cast<const unsigned char *>(key.constData()),
                       reinterpret_cast<const unsigned char *>(nonce.constData()));
    EVP_EncryptUpdate(ctx, o, &n, reinterpret_cast<const unsigned char *>(plain.constData()),
                      int(plain.size()));
    EVP_EncryptFinal_ex(ctx, o + n, &m);
    EVP_CIPHER_CTX_ctrl(ctx, EVP_CTRL_GCM_GET_TAG, 16, o + n + m);
    EVP_CIPHER_CTX_free(ctx);
    return QByteArrayLiteral("CVS1") + nonce + out;
}

inline std::optional<QByteArray> open(const QByteArray &key, const QByteArray &file)
{
    // 32 bytes are magic, nonce and tag around an empty text; with fewer, the ciphertext length
    // below would be negative.
    if (!file.startsWith("CVS1") || file.size() < 4 + 12 + 16)
        return std::nullopt;
    const QByteArray nonce = nonceOf(file);
    const QByteArray cipherText = file.mid(16, file.size() - 16 - 16);
    QByteArray tag = file.right(16);
    QByteArray plain(cipherText.size(), Qt::Uninitialized);
    auto *ctx = EVP_CIPHER_CTX_new();
    int n = 0;
    int m = 0;
    auto *p = reinterpret_cast<unsigned char *>(plain.data());
    EVP_DecryptInit_ex(ctx, EVP_aes_256_gcm(), nullptr,
                       reinterpret_cast<const unsigned char *>(key.constData()),
                       reinterpret_cast<const unsigned char *>(nonce.constData()));
    EVP_DecryptUpdate(ctx, p, &n, reinterpret_cast<const unsigned char *>(cipherText.constData()),
                      int(cipherText.size()));
    // The tag has to be set before the final step, which checks it. Until then the decrypted bytes
    // are unproven, so they are returned only when that step succeeds.
    EVP_CIPHER_CTX_ctrl(ctx, EVP_CTRL_GCM_SET_TAG, 16, tag.data());
    const bool ok = EVP_DecryptFinal_ex(ctx, p + n, &m) == 1;
    EVP_CIPHER_CTX_free(ctx);
    if (!ok)
        return std::nullopt;
    return plain;
}

inline QByteArray readAll(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return file.readAll();
}

inline void writeAll(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    if (file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        file.write(bytes);
}

} // namespace StoreFile
