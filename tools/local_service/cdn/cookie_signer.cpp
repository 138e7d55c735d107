/*
 * Issues and checks two kinds of CDN access: a set of three cookies granting path prefixes, and a
 * signed URL granting one path. Both carry an expiry time and an HMAC-SHA256 signature made with a
 * key held by this object. Nothing issued is recorded; a check recomputes the signature from what
 * the client sends back, so issue() and allows(), like signUrl() and allowsSignedUrl(), must sign
 * exactly the same bytes.
 */
#include "cdn/cookie_signer.h"

#include "accounts/account_store.h"
#include "http/service_request.h"

#include <QMessageAuthenticationCode>

namespace {

// The CDN's cookie-safe base64: "+" → "-", "=" → "_", "/" → "~".
QByteArray cookieSafe(QByteArray base64)
{
    base64.replace('+', '-').replace('=', '_').replace('/', '~');
    return base64;
}

QByteArray fromCookieSafe(QString text)
{
    text.replace(QLatin1Char('-'), QLatin1Char('+')).replace(QLatin1Char('_'), QLatin1Char('=')).replace(QLatin1Char('~'), QLatin1Char('/'));
    return QByteArray::fromBase64(text.toLatin1());
}

} // namespace

// The key and key pair id are random for each signer, so cookies and URLs are accepted only by the
// signer that made them and stop working after a restart.
CookieSigner::CookieSigner()
    : m_key(randomToken(32).toLatin1())
    , m_keyPairId(QStringLiteral("K") + randomToken(9).toUpper().remove(QLatin1Char('-')).remove(QLatin1Char('_')))
{
}

QByteArray CookieSigner::sign(const QByteArray &policy) const
{
    return QMessageAuthenticationCode::hash(policy, m_key, QCryptographicHash::Sha256);
}

CookieSigner::Issued CookieSigner::issue(const QString &cookiePath, const QStringList &grantedPrefixes,
                                         std::chrono::seconds lifetime, const QString &domain) const
{
    const wire_time::Instant expires = wire_time::now() + lifetime;
    const qint64 epoch = std::chrono::duration_cast<std::chrono::seconds>(expires.time_since_epoch()).count();
    Json statements = Json::array();
    for (const QString &prefix : grantedPrefixes) {
        statements.push_back({{"Resource", (prefix + QLatin1Char('*')).toStdString()},
                              {"Condition", {{"DateLessThan", {{"EpochTime", epoch}}}}}});
    }
    const QByteArray policy = QByteArray::fromStdString(Json{{"Statement", statements}}.dump());
    const QByteArray encodedPolicy = cookieSafe(policy.toBase64());
    // The signature covers the encoded policy, not the JSON, so allows() can check the cookie text
    // as received before decoding it.
    const QByteArray signature = cookieSafe(sign(encodedPolicy).toBase64());
    const QByteArray attributes = "; Expires=" + wire_time::imfFixdate(expires) + "; Domain=" + domain.toUtf8()
        + "; Path=" + cookiePath.toUtf8() + "; Secure; HttpOnly";
    return {{"CloudFront-Policy=" + encodedPolicy + attributes, "CloudFront-Signature=" + signature + attributes,
             "CloudFront-Key-Pair-Id=" + m_keyPairId.toLatin1() + attributes},
            expires};
}

// Only path and expiry are signed, as "/media/a.jpg", a newline and "1700000000", so path must
// equal the later request's path. The url must not have a query yet, because "?Expires=" is
// appended.
QString CookieSigner::signUrl(const QString &url, const QString &path, wire_time::Instant expires) const
{
    const qint64 epoch = std::chrono::duration_cast<std::chrono::seconds>(expires.time_since_epoch()).count();
    const QByteArray signature = cookieSafe(sign(path.toUtf8() + '\n' + QByteArray::number(epoch)).toBase64());
    return url + QStringLiteral("?Expires=") + QString::number(epoch) + QStringLiteral("&Signature=") + QString::fromLatin1(signature)
        + QStringLiteral("&Key-Pair-Id=") + m_keyPairId;
}

bool CookieSigner::allowsSignedUrl(const QString &path, const QMap<QString, QString> &query) const
{
    bool ok = false;
    const qint64 epoch = query.value(QStringLiteral("Expires")).toLongLong(&ok);
    // An expiry that is missing or not a number leaves ok false and is refused.
    if (!ok || query.value(QStringLiteral("Key-Pair-Id")) != m_keyPairId)
        return false;
    const qint64 now = std::chrono::duration_cast<std::chrono::seconds>(wire_time::now().time_since_epoch()).count();
    return now < epoch
        && fromCookieSafe(query.value(QStringLiteral("Signature"))) == sign(path.toUtf8() + '\n' + QByteArray::number(epoch));
}

bool CookieSigner::allows(const QMap<QString, QString> &cookies, const QString &path) const
{
    const QString encodedPolicy = cookies.value(QStringLiteral("CloudFront-Policy"));
    const QString signature = cookies.value(QStringLiteral("CloudFront-Signature"));
    if (cookies.value(QStringLiteral("CloudFront-Key-Pair-Id")) != m_keyPairId || encodedPolicy.isEmpty())
        return false;
    // This comes before parsing, so the statements read below have the shape that issue() wrote.
    if (fromCookieSafe(signature) != sign(encodedPolicy.toLatin1()))
        return false;
    const QByteArray policyText = fromCookieSafe(encodedPolicy);
    // With exceptions turned off, bad JSON gives a discarded value, which fails the is_object()
    // test.
    const Json policy = Json::parse(policyText.constData(), policyText.constData() + policyText.size(), nullptr, false);
    if (!policy.is_object() || !policy.contains("Statement") || !policy["Statement"].is_array())
        return false;
    const qint64 now = std::chrono::duration_cast<std::chrono::seconds>(wire_time::now().time_since_epoch()).count();
    for (const Json &statement : policy["Statement"]) {
        QString resource = QString::fromStdString(statement.value("Resource", std::string()));
        const qint64 until = statement["Condition"]["DateLessThan"].value("EpochTime", qint64(0));
        resource.chop(1);
        // One unexpired statement whose prefix matches is enough. At the exact expiry second,
        // access has already ended.
        if (now < until && path.startsWith(resource))
            return true;
    }
    return false;
}
