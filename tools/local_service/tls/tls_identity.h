#pragma once

#include <QByteArray>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QSslKey>

// A throw-away certificate authority and a server certificate it signed for "localhost" and
// 127.0.0.1, made fresh at every start. Clients trust the CA through CORVALEN_EXTRA_CA_FILE.
class TlsIdentity
{
public:
    // Generates both key pairs and certificates. Returns false (with errorString) on failure.
    bool generate();

    QByteArray caCertificatePem() const { return m_caPem; }
    QSslConfiguration serverConfiguration() const;
    QString errorString() const { return m_error; }

private:
    QByteArray m_caPem;
    QByteArray m_serverCertificatePem;
    QByteArray m_serverKeyPem;
    QString m_error;
};
