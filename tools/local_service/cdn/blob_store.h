#pragma once

#include <QByteArray>
#include <QFile>
#include <QHash>
#include <QString>

#include <memory>
#include <optional>

// The object store behind the CDN: object key (no leading "/") → bytes and content type. An
// object that came through the storage upload stays in its file on disk; the file goes when the
// last copy of its blob does.
class BlobStore
{
public:
    struct Blob
    {
        QByteArray bytes;
        QByteArray contentType;
        std::shared_ptr<const QString> file;  // set for objects kept on disk
        qint64 fileSize = 0;

        qint64 size() const { return file ? fileSize : bytes.size(); }
        // The whole object, read from disk for one kept there.
        QByteArray data() const
        {
            if (!file)
                return bytes;
            QFile in(*file);
            return in.open(QIODevice::ReadOnly) ? in.readAll() : QByteArray();
        }
        // `length` bytes from `offset`; from disk, only those, for one kept there.
        QByteArray range(qint64 offset, qint64 length) const
        {
            if (!file)
                return bytes.mid(offset, length);
            QFile in(*file);
            if (!in.open(QIODevice::ReadOnly) || !in.seek(offset))
                return {};
            return in.read(length);
        }
    };

    void put(const QString &key, QByteArray bytes, QByteArray contentType)
    {
        m_blobs.insert(key, {std::move(bytes), std::move(contentType), {}, 0});
    }
    // Takes over the file: it is removed with the object.
    void putFile(const QString &key, const QString &path, qint64 size, QByteArray contentType)
    {
        std::shared_ptr<const QString> file(new QString(path), [](const QString *stored) {
            QFile::remove(*stored);
            delete stored;
        });
        m_blobs.insert(key, {{}, std::move(contentType), std::move(file), size});
    }
    // Serves a file that stays where it is (a cached sample): read from disk range by range,
    // never loaded whole and never removed.
    void putSharedFile(const QString &key, const QString &path, qint64 size, QByteArray contentType)
    {
        m_blobs.insert(key, {{}, std::move(contentType), std::make_shared<const QString>(path), size});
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
