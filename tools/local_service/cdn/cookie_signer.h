#pragma once

#include "http/http_date.h"

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QString>

// Issues and checks the three signed CDN cookies. The policy names the path prefixes it grants
// and its expiry; the signature is an HMAC over the policy with a key made at start.
class CookieSigner
{
public:
    CookieSigner();

    struct Issued
    {
        QList<QByteArray> setCookieHeaders;  // the three Set-Cookie values
        wire_time::Instant expires;
    };
    // Cookies scoped to domain and cookiePath whose policy grants the given prefixes.
    Issued issue(const QString &cookiePath, const QStringList &grantedPrefixes, std::chrono::seconds lifetime,
                 const QString &domain = QStringLiteral("localhost")) const;

    // True when the request's cookies hold a valid, unexpired policy that grants this path.
    bool allows(const QMap<QString, QString> &cookies, const QString &path) const;

    // A signed URL of one object ("?Expires=...&Signature=...&Key-Pair-Id=..."), as banners get.
    QString signUrl(const QString &url, const QString &path, wire_time::Instant expires) const;
    // True when the query holds an unexpired signature of exactly this path.
    bool allowsSignedUrl(const QString &path, const QMap<QString, QString> &query) const;

    QString keyPairId() const { return m_keyPairId; }

private:
    QByteArray sign(const QByteArray &policy) const;

    QByteArray m_key;
    QString m_keyPairId;
};
