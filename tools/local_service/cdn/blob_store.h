#pragma once

#include <QByteArray>
#include <QHash>
#include <QString>

#include <optional>

// The object store behind the CDN: object key (no leading "/") → bytes and content type.
class BlobStore
{
public:
    struct Blob
    {
        QByteArray bytes;
        QByteArray contentType;
    };

    void put(const QString &key, QByteArray bytes, QByteArray contentType)
    {
        m_blobs.insert(key, {std::move(bytes), std::move(contentType)});
    }
    void remove(const QString &key) { m_blobs.remove(key); }
    std::optional<Blob> get(const QString &key) const
    {
        const auto it = m_blobs.find(key);
        if (it == m_blobs.end())
            return std::nullopt;
        return *it;
    }
    bool contains(const QString &key) const { return m_blobs.contains(key); }

private:
    QHash<QString, Blob> m_blobs;
};
