#pragma once

#include "http/service_request.h"

// Pre-signed object-storage POSTs: the API hands out a policy for one key and a size limit,
// signed with a key made at start; the storage route accepts only forms that carry it.
class UploadPolicy
{
public:
    UploadPolicy();

    // {"url": ..., "fields": {...}} for one upload of at most maxBytes to key.
    Json presign(const QString &storageUrl, const QString &key, qint64 maxBytes) const;

    // The key the form may write when its policy is genuine, unexpired and the file fits;
    // otherwise none with the reason.
    std::optional<QString> check(const QMap<QString, QString> &fields, qint64 fileBytes, QString *reason) const;

private:
    QByteArray sign(const QByteArray &policy) const;

    QByteArray m_secret;
};
