/*
 * Uses OpenSSL to make a self-signed CA and a localhost certificate signed by it, and hands both
 * to Qt as PEM text. generate() has to succeed before serverConfiguration() is used, as the latter
 * only parses the stored PEM. The CA's private key is a local of generate() and is freed when it
 * returns, so no further certificate can be signed under the same CA. Failures travel up as null
 * pointers or false, and generate() turns them into an error text.
 */
#include "tls/tls_identity.h"

#include <openssl/bio.h>
#include <openssl/bn.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/rand.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>

#include <memory>

namespace {

// One deleter with an overload per OpenSSL type, so that each unique_ptr calls the matching free
// function on every return path.
struct Deleter
{
    void operator()(EVP_PKEY *p) const { EVP_PKEY_free(p); }
    void operator()(X509 *p) const { X509_free(p); }
    void operator()(BIO *p) const { BIO_free(p); }
    void operator()(BIGNUM *p) const { BN_free(p); }
};
using KeyPtr = std::unique_ptr<EVP_PKEY, Deleter>;
using CertPtr = std::unique_ptr<X509, Deleter>;

bool addExtension(X509 *cert, X509 *issuer, int nid, const char *value)
{
    X509V3_CTX ctx;
    X509V3_set_ctx_nodb(&ctx);
    // The context tells OpenSSL where derived values come from: "hash" is computed from the
    // subject's public key, and "keyid" is copied from the issuer's subject key identifier.
    X509V3_set_ctx(&ctx, issuer, cert, nullptr, nullptr, 0);
    X509_EXTENSION *ext = X509V3_EXT_conf_nid(nullptr, &ctx, nid, value);
    if (!ext)
        return false;
    const bool ok = X509_add_ext(cert, ext, -1) == 1;
    // X509_add_ext stores a copy, so the extension is freed here whether or not adding it worked.
    X509_EXTENSION_free(ext);
    return ok;
}

bool setRandomSerial(X509 *cert)
{
    unsigned char bytes[16];
    if (RAND_bytes(bytes, sizeof bytes) != 1)
        return false;
    // With its top bit clear the number needs no leading zero byte in DER, so the serial stays
    // within 16 bytes. A first byte of 0xff becomes 0x7f.
    bytes[0] &= 0x7f;
    std::unique_ptr<BIGNUM, Deleter> bn(BN_bin2bn(bytes, sizeof bytes, nullptr));
    return bn && BN_to_ASN1_INTEGER(bn.get(), X509_get_serialNumber(cert)) != nullptr;
}

// A null issuer and issuerKey make the certificate self-signed; otherwise pass both, and they must
// belong together. Returns null when a checked step fails.
CertPtr makeCertificate(EVP_PKEY *key, const char *commonName, X509 *issuer, EVP_PKEY *issuerKey,
                        const QList<std::pair<int, const char *>> &extensions)
{
    CertPtr cert(X509_new());
    // Version numbers count from zero, so 2 means X.509 v3, the version that allows extensions.
    if (!cert || X509_set_version(cert.get(), 2) != 1 || !setRandomSerial(cert.get()))
        return {};
    // Validity starts an hour in the past, which tolerates a client clock that runs slightly
    // behind, and ends 30 days from now.
    X509_gmtime_adj(X509_getm_notBefore(cert.get()), -3600);
    X509_gmtime_adj(X509_getm_notAfter(cert.get()), 60L * 60 * 24 * 30);
    // The key must be in place before the extensions are added, since the "hash" identifier is
    // computed from it.
    X509_set_pubkey(cert.get(), key);
    X509_NAME *name = X509_get_subject_name(cert.get());
    X509_NAME_add_entry_by_txt(name, "O", MBSTRING_ASC,
                               reinterpret_cast<const unsigned char *>("Corvalen local service"), -1, -1, 0);
    X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC,
                               reinterpret_cast<const unsigned char *>(commonName), -1, -1, 0);
    X509 *issuerCert = issuer ? issuer : cert.get();
    // For a self-signed certificate this copies its own subject, so the name entries above have to
    // be complete by now.
    X509_set_issuer_name(cert.get(), X509_get_subject_name(issuerCert));
    for (const auto &[nid, value] : extensions) {
        if (!addExtension(cert.get(), issuerCert, nid, value))
            return {};
    }
    // Signing comes last because the signature covers the fields and extensions set above; a later
    // change would invalidate it.
    if (X509_sign(cert.get(), issuerKey ? issuerKey : key, EVP_sha256()) <= 0)
        return {};
    return cert;
}

QByteArray certificatePem(X509 *cert)
{
    std::unique_ptr<BIO, Deleter> bio(BIO_new(BIO_s_mem()));
    PEM_write_bio_X509(bio.get(), cert);
    char *data = nullptr;
    const long size = BIO_get_mem_data(bio.get(), &data);
    // BIO_get_mem_data only lends a pointer into the BIO, so the bytes are copied before the BIO
    // is freed.
    return QByteArray(data, int(size));
}

QByteArray privateKeyPem(EVP_PKEY *key)
{
    std::unique_ptr<BIO, Deleter> bio(BIO_new(BIO_s_mem()));
    // No cipher and no passphrase are given, so the PEM holds the key unencrypted and QSslKey can
    // read it without a password.
    PEM_write_bio_PrivateKey(bio.get(), key, nullptr, nullptr, 0, nullptr, nullptr);
    char *data = nullptr;
    const long size = BIO_get_mem_data(bio.get(), &data);
    return QByteArray(data, int(size));
}

} // namespace

bool TlsIdentity::generate()
{
    KeyPtr caKey(EVP_EC_gen("P-256"));
    KeyPtr serverKey(EVP_EC_gen("P-256"));
    if (!caKey || !serverKey) {
        m_error = QStringLiteral("could not generate EC keys");
        return false;
    }
    CertPtr ca = makeCertificate(caKey.get(), "Corvalen Local Service CA", nullptr, nullptr,
                                 {{NID_basic_constraints, "critical,CA:TRUE"},
                                  {NID_key_usage, "critical,keyCertSign,cRLSign"},
                                  {NID_subject_key_identifier, "hash"}});
    if (!ca) {
        m_error = QStringLiteral("could not make the CA certificate");
        return false;
    }
    CertPtr server = makeCertificate(serverKey.get(), "localhost", ca.get(), caKey.get(),
                                     {{NID_basic_constraints, "critical,CA:FALSE"},
                                      {NID_key_usage, "critical,digitalSignature,keyAgreement"},
                                      {NID_ext_key_usage, "serverAuth"},
                                      {NID_subject_key_identifier, "hash"},
                                      {NID_authority_key_identifier, "keyid:always"},
                                      {NID_subject_alt_name, "DNS:localhost,IP:127.0.0.1"}});
    if (!server) {
        m_error = QStringLiteral("could not make the server certificate");
        return false;
    }
    // The members are filled only after both certificates exist, so a failed run never leaves a
    // half-made set.
    m_caPem = certificatePem(ca.get());
    m_serverCertificatePem = certificatePem(server.get());
    m_serverKeyPem = privateKeyPem(serverKey.get());
    return true;
}

QSslConfiguration TlsIdentity::serverConfiguration() const
{
    QSslConfiguration config = QSslConfiguration::defaultConfiguration();
    // The server's own certificate must come first, followed by the CA that signed it.
    config.setLocalCertificateChain({QSslCertificate(m_serverCertificatePem), QSslCertificate(m_caPem)});
    config.setPrivateKey(QSslKey(m_serverKeyPem, QSsl::Ec));
    // Concerns the other side only: the server asks its clients for no certificate.
    config.setPeerVerifyMode(QSslSocket::VerifyNone);
    config.setProtocol(QSsl::TlsV1_2OrLater);
    return config;
}
