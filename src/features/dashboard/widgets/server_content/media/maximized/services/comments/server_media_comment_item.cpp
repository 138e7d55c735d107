/*
 * Converts one comment between its JSON record and the struct. fromJson takes each field through a
 * RecordReader, and toJson writes the same ten keys back through the small text and date
 * overloads, which also cover the optional fields.
 */
#include "features/dashboard/widgets/server_content/media/maximized/services/comments/server_media_comment_item.h"

ServerMediaCommentItem ServerMediaCommentItem::fromJson(const JsonObject &json)
{
    const RecordReader r(json);
    ServerMediaCommentItem comment;
    comment.id = r.text("id", QString());
    comment.forServerMedia = r.sharedText("for_server_media", QString());
    comment.createdBy = r.sharedText("created_by", QString());
    // The one field read as required: it has no fallback here, and CommentNode::buildTree sorts by
    // it.
    comment.creationDate = r.requiredDateTime("creation_date");
    comment.updateDate = r.optionalDateTime("update_date");
    comment.content = r.text("content", QString());
    comment.parent = r.optionalText("parent");
    comment.isDeleted = r.boolean("is_deleted", false);
    comment.deletedBy = r.optionalText("deleted_by");
    comment.deletedAt = r.optionalDateTime("deleted_at");
    return comment;
}

namespace {
nlohmann::ordered_json text(const QString &value) { return value.toStdString(); }
// An absent value becomes JSON null, so its key still appears in the output.
nlohmann::ordered_json text(const std::optional<QString> &value) { return value ? text(*value) : nullptr; }
nlohmann::ordered_json date(const DateTime &value) { return text(value.toIsoString()); }
nlohmann::ordered_json date(const std::optional<DateTime> &value) { return value ? date(*value) : nullptr; }
} // namespace

nlohmann::ordered_json ServerMediaCommentItem::toJson() const
{
    // ordered_json keeps insertion order, so the assignments below set the order of the keys.
    nlohmann::ordered_json json = nlohmann::ordered_json::object();
    json["id"] = text(id);
    json["for_server_media"] = text(forServerMedia);
    json["created_by"] = text(createdBy);
    json["creation_date"] = date(creationDate);
    json["update_date"] = date(updateDate);
    json["content"] = text(content);
    json["parent"] = text(parent);
    json["is_deleted"] = isDeleted;
    json["deleted_by"] = text(deletedBy);
    json["deleted_at"] = date(deletedAt);
    return json;
}
