#pragma once

#include <QString>
#include <optional>

#include <nlohmann/json.hpp>

#include "shared/services/json/record_reader.h"
#include "shared/utils/date_time.h"

// One comment on a media item; a reply names its parent comment. Deleted comments still
// arrive, marked as such.
struct ServerMediaCommentItem
{
    QString id;
    QString forServerMedia;
    QString createdBy;
    DateTime creationDate;
    std::optional<DateTime> updateDate;
    QString content;
    std::optional<QString> parent;
    bool isDeleted = false;
    std::optional<QString> deletedBy;
    std::optional<DateTime> deletedAt;

    bool operator==(const ServerMediaCommentItem &) const = default;

    static ServerMediaCommentItem fromJson(const JsonObject &json);
    nlohmann::ordered_json toJson() const;
};
