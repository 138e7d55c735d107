#include "media/media_store.h"

MediaRecord &MediaStore::add(MediaRecord record)
{
    m_order.append(record.id);
    const QString id = record.id;
    return m_media.insert(id, std::move(record)).value();
}

MediaRecord *MediaStore::byId(const QString &id)
{
    const auto it = m_media.find(id);
    return it == m_media.end() ? nullptr : &it.value();
}

void MediaStore::remove(const QString &id)
{
    m_media.remove(id);
    m_order.removeAll(id);
}

QList<MediaRecord *> MediaStore::forServer(const QString &serverId, const QString &mediaContext)
{
    QList<MediaRecord *> result;
    for (const QString &id : std::as_const(m_order)) {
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
