/*
 * Issues and verifies signed upload forms without keeping a record of them. `presign` puts the
 * key, size limit and expiry into a JSON policy, encodes it as Base64 and signs that text; `check`
 * recomputes the signature from the returned form and then reads the limits back out of the
 * policy. Both must run on the same object, since the random secret lives in it.
 */
#include "uploads/upload_policy.h"

#include "accounts/account_store.h"

#include <QMessageAuthenticationCode>

UploadPolicy::UploadPolicy()
    : m_secret(randomToken(32).toLatin1())
{
}

QByteArray UploadPolicy::sign(const QByteArray &policy) const
{
    return QMessageAuthenticationCode::hash(policy, m_secret, QCryptographicHash::Sha256).toHex();
}

Json UploadPolicy::presign(const QString &storageUrl, const QString &key, qint64 maxBytes) const
{
    const wire_time::Instant now = wire_time::now();
    const QByteArray stamp = wire_time::toDateTime(now).toString(QStringLiteral("yyyyMMddTHHmmssZ")).toLatin1();
    const Json policy{{"expiration", wire_time::iso(now + std::chrono::hours(1)).toStdString()},
                      {"conditions", Json::array({Json{{"key", key.toStdString()}},
                                                  Json::array({"content-length-range", 0, maxBytes})})}};
    // The signature covers the Base64 text, not the JSON, so `check` can verify the field as
    // received without having to reproduce the serialisation.
    const QByteArray encoded = QByteArray::fromStdString(policy.dump()).toBase64();
    return Json{{"url", storageUrl.toStdString()},
                {"fields",
                 {{"key", key.toStdString()},
                  {"x-storage-algorithm", "HMAC-SHA256"},
                  {"x-storage-credential", ("local-service/" + stamp.left(8)).toStdString()},
                  {"x-storage-date", stamp.toStdString()},
                  {"policy", encoded.toStdString()},
                  {"x-storage-signature", sign(encoded).toStdString()}}}};
}

std::optional<QString> UploadPolicy::check(const QMap<QString, QString> &fields, qint64 fileBytes, QString *reason) const
{
    // The signature is tested before anything is decoded; a missing policy field is refused here
    // too.
    const QByteArray encoded = fields.value(QStringLiteral("policy")).toLatin1();
    if (encoded.isEmpty() || sign(encoded) != fields.value(QStringLiteral("x-storage-signature")).toLatin1()) {
        *reason = QStringLiteral("Invalid policy signature.");
        return std::nullopt;
    }
    const QByteArray text = QByteArray::fromBase64(encoded);
    // With exceptions turned off, bad JSON gives a discarded value, which the `is_object` test
    // below rejects.
    const Json policy = Json::parse(text.constData(), text.constData() + text.size(), nullptr, false);
    const QString key = fields.value(QStringLiteral("key"));
    if (!policy.is_object() || !policy["conditions"].is_array() || policy["conditions"].size() != 2
        || policy["conditions"][0].value("key", std::string()) != key.toStdString()) {
        *reason = QStringLiteral("The key does not match the policy.");
        return std::nullopt;
    }
    // Compared as text, which relies on `iso` giving strings that sort in time order. A missing
    // expiration reads as empty, sorts first and counts as expired.
    if (QString::fromStdString(policy.value("expiration", std::string())) < wire_time::iso(wire_time::now())) {
        *reason = QStringLiteral("The policy has expired.");
        return std::nullopt;
    }
    // Index 2 is the upper bound in ["content-length-range", 0, maxBytes]; a file of exactly that
    // size passes.
    if (fileBytes > policy["conditions"][1][2].get<qint64>()) {
        *reason = QStringLiteral("The file is larger than the policy allows.");
        return std::nullopt;
    }
    return key;
}
