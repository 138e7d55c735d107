#pragma once

#include "http/http_date.h"
#include "http/service_request.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>
#include <unordered_map>

struct Comment
{
    QString id;
    QString createdBy;
    wire_time::Instant creationDate;
    std::optional<wire_time::Instant> updateDate;
    QString content;
    std::optional<QString> parent;
    bool isDeleted = false;
    std::optional<QString> deletedBy;
    std::optional<wire_time::Instant> deletedAt;
};

struct MediaRecord
{
    enum class Status { Pending, Ready };

    QString id;
    QString serverId;  // empty for profile pictures
    QString createdBy;
    QString title;
    std::optional<QString> description;
    QString contentType;
    QString mediaContext;  // "server-video", "server-image", "server-audio", "server-banner", "profile-picture"
    QString s3Key;
    std::optional<QString> thumbnailS3Key;
    QString originalFilename;
    qint64 fileSizeBytes = 0;
    std::optional<Json> metadata;
    wire_time::Instant uploadDate;
    QStringList viewedBy;  // each user counted once
    QStringList likedBy;
    QList<Comment> comments;
    Status status = Status::Pending;
    // Item requests left that answer without the thumbnail key.
    int thumbnailHiddenFor = 0;
};

// Every uploaded or reserved item: server media, banners and profile pictures.
class MediaStore
{
public:
    MediaRecord &add(MediaRecord record);
    MediaRecord *byId(const QString &id);
    void remove(QString id);  // by value: callers pass ids that live in the removed entry

    // Ready items of one server and context, oldest first.
    QList<MediaRecord *> forServer(const QString &serverId, const QString &mediaContext);
    // Every item (ready or pending) of one server.
    QList<MediaRecord *> allForServer(const QString &serverId);
    QList<MediaRecord *> byCreator(const QString &userId);

private:
    // Node-based, so references stay valid while other entries come and go.
    std::unordered_map<QString, MediaRecord> m_media;
    QStringList m_order;
};

// An object-key-safe form of an uploaded file's name (keeps its extension).
QString objectFileName(const QString &originalName);
