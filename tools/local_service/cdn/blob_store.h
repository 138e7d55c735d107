#pragma once

#include <QByteArray>
#include <QFile>
#include <QHash>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

// The object store behind the CDN: object key (no leading "/") → bytes and content type. An
// object that came through the storage upload stays in its file on disk; the file goes when the
// last copy of its blob does. A generated object (a seeded thumbnail) is made when it is read,
// so a server of tens of thousands of items holds none of their pictures.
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
        m_generated.remove(key);
        m_blobs.insert(key, {std::move(bytes), std::move(contentType), {}, 0});
    }
    // Takes over the file: it is removed with the object.
    void putFile(const QString &key, const QString &path, qint64 size, QByteArray contentType)
    {
        std::shared_ptr<const QString> file(new QString(path), [](const QString *stored) {
            QFile::remove(*stored);
            delete stored;
        });
        m_generated.remove(key);
        m_blobs.insert(key, {{}, std::move(contentType), std::move(file), size});
    }
    // An object whose bytes `make` produces each time it is read.
    void putGenerated(const QString &key, std::function<QByteArray()> make, QByteArray contentType)
    {
        m_generated.insert(key, {std::make_shared<const std::function<QByteArray()>>(std::move(make)), std::move(contentType)});
        m_blobs.remove(key);
    }
    // Serves a file that stays where it is (a cached sample): read from disk range by range,
    // never loaded whole and never removed.
    void putSharedFile(const QString &key, const QString &path, qint64 size, QByteArray contentType)
    {
        m_generated.remove(key);
        m_blobs.insert(key, {{}, std::move(contentType), std::make_shared<const QString>(path), size});
    }
    void remove(const QString &key)
    {
        m_blobs.remove(key);
        m_generated.remove(key);
    }
    std::optional<Blob> get(const QString &key) const
    {
        if (const auto generated = m_generated.find(key); generated != m_generated.end())
            return Blob{(*generated->make)(), generated->contentType, {}, 0};
        const auto it = m_blobs.find(key);
        if (it == m_blobs.end())
            return std::nullopt;
        return *it;
    }
    bool contains(const QString &key) const { return m_blobs.contains(key) || m_generated.contains(key); }

private:
    struct Generated
    {
        std::shared_ptr<const std::function<QByteArray()>> make;
        QByteArray contentType;
    };

    QHash<QString, Blob> m_blobs;
    QHash<QString, Generated> m_generated;
};
