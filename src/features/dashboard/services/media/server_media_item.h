#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <chrono>
#include <optional>

#include "features/dashboard/widgets/server_content/media/maximized/services/comments/server_media_comment_item.h"
#include "shared/services/json/record_reader.h"
#include "shared/utils/date_time.h"

// A count with the ids of the users who gave it (views, likes, comments).
struct MediaInteraction
{
    qint64 count = 0;
    QStringList from;

    bool operator==(const MediaInteraction &) const = default;

    // Takes any value: an object with "count" and "from", a bare integer, or anything else
    // (absent included), which gives 0 and no ids.
    static MediaInteraction fromJson(const std::optional<JsonValue> &json);
    // The same rules for the value under key of a record.
    static MediaInteraction read(const RecordReader &record, std::string_view key);

private:
    static MediaInteraction fromObject(const RecordReader &object);
};

// One uploaded media item. Read leniently: missing keys take defaults, only a key present
// with the wrong type fails.
struct ServerMediaItem
{
    QString id;
    QString createdBy;
    QString title;
    std::optional<QString> description;
    QString contentType;
    qint64 fileSizeBytes = 0;
    QString s3Key;
    std::optional<QString> thumbnailS3Key;
    // The "metadata" object kept as compact JSON text, so the item owns it and the reply's
    // document can go; metadata() decodes it again.
    std::optional<QByteArray> metadataJson;
    DateTime uploadDate;
    MediaInteraction views;
    MediaInteraction likes;
    MediaInteraction comments;
    std::optional<QList<ServerMediaCommentItem>> commentList;
    QString originalFilename;
    // The play length from metadata "format"."duration", read once with the item.
    std::chrono::milliseconds duration{0};

    bool operator==(const ServerMediaItem &) const = default;

    static ServerMediaItem fromJson(const JsonObject &json);

    std::optional<JsonObject> metadata() const;
    QString originalFilenameDisplay() const;
    ServerMediaItem withThumbnailS3Key(std::optional<QString> key) const;

    // Seconds as any JSON value ("12.3456", 12.3456) to whole milliseconds; zero for anything
    // that is not a finite positive number of representable milliseconds.
    static std::chrono::milliseconds durationFromSeconds(const std::optional<JsonValue> &seconds);
};
