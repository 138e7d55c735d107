/*
 * Keeps media records in a hash map for lookup by id, beside a list of ids that remembers
 * insertion order. Adding and removing must change both together, because the listing functions
 * walk the id list and look each record up in the map.
 */
#include "media/media_store.h"

#include <QRegularExpression>

MediaRecord &MediaStore::add(MediaRecord record)
{
    // Ids must be new: a repeated id would replace the record but stand twice in the order list.
    m_order.append(record.id);
    // Copied first, because the record is moved from in the same call that needs its id as the
    // key.
    const QString id = record.id;
    return m_media.insert_or_assign(id, std::move(record)).first->second;
}

MediaRecord *MediaStore::byId(const QString &id)
{
    const auto it = m_media.find(id);
    return it == m_media.end() ? nullptr : &it->second;
}

void MediaStore::remove(QString id)
{
    m_media.erase(id);
    m_order.removeAll(id);
}

QList<MediaRecord *> MediaStore::forServer(const QString &serverId, const QString &mediaContext)
{
    QList<MediaRecord *> result;
    for (const QString &id : std::as_const(m_order)) {
        // The lookup relies on each listed id having an entry, since operator[] would insert a
        // blank record for a missing one.
        MediaRecord &media = m_media[id];
        if (media.serverId == serverId && media.mediaContext == mediaContext && media.status == MediaRecord::Status::Ready)
            result.append(&media);
    }
    return result;
}

QList<MediaRecord *> MediaStore::allForServer(const QString &serverId)
{
    QList<MediaRecord *> result;
    for (const QString &id : std::as_const(m_order)) {
        MediaRecord &media = m_media[id];
        if (media.serverId == serverId)
            result.append(&media);
    }
    return result;
}

QList<MediaRecord *> MediaStore::byCreator(const QString &userId)
{
    QList<MediaRecord *> result;
    for (const QString &id : std::as_const(m_order)) {
        MediaRecord &media = m_media[id];
        if (media.createdBy == userId && media.status == MediaRecord::Status::Ready)
            result.append(&media);
    }
    return result;
}

QString objectFileName(const QString &originalName)
{
    QString name = originalName;
    // Every other character becomes an underscore, so "a b?.png" turns into "a_b_.png". The result
    // is cut after 120 characters.
    name.replace(QRegularExpression(QStringLiteral("[^A-Za-z0-9._-]")), QStringLiteral("_"));
    return name.isEmpty() ? QStringLiteral("file") : name.left(120);
}
