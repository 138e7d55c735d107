#include "features/dashboard/services/media/server_media_item.h"

#include <charconv>
#include <cmath>
#include <limits>

MediaInteraction MediaInteraction::fromJson(const std::optional<JsonValue> &json)
{
    MediaInteraction interaction;
    if (!json)
        return interaction;
    if (const auto integer = json->toInteger()) {
        interaction.count = *integer;
        return interaction;
    }
    const auto object = json->toObject();
    if (!object)
        return interaction;
    const RecordReader r(*object);
    if (const auto count = r.value("count")) {
        interaction.count = count->isInteger() ? count->toInteger().value_or(0)
                                               : RecordReader::parseInteger(RecordReader::textForm(*count)).value_or(0);
    }
    if (const auto from = r.optionalArray("from")) {
        interaction.from.reserve(from->size());
        from->forEach([&](const JsonValue &id) { interaction.from.append(RecordReader::sharedTextForm(id)); });
    }
    return interaction;
}

namespace {

qint64 lenientInteger(const std::optional<JsonValue> &value)
{
    if (!value)
        return 0;
    if (value->isInteger())
        return value->toInteger().value_or(0);
    return RecordReader::parseInteger(RecordReader::textForm(*value)).value_or(0);
}

std::optional<double> parseDecimal(std::string_view text)
{
    const auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; };
    while (!text.empty() && blank(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && blank(text.back()))
        text.remove_suffix(1);
    if (!text.empty() && text.front() == '+')
        text.remove_prefix(1);
    if (text.empty() || text.front() == '-' && text.size() > 1 && text[1] == '+')
        return std::nullopt;
    double value = 0;
    const auto [stop, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || stop != text.data() + text.size())
        return std::nullopt;
    return value;
}

std::chrono::milliseconds durationFromMetadata(const std::optional<JsonObject> &metadata)
{
    if (!metadata)
        return std::chrono::milliseconds(0);
    const auto format = metadata->value("format");
    const auto formatObject = format ? format->toObject() : std::nullopt;
    if (!formatObject)
        return std::chrono::milliseconds(0);
    return ServerMediaItem::durationFromSeconds(RecordReader(*formatObject).value("duration"));
}

} // namespace

std::chrono::milliseconds ServerMediaItem::durationFromSeconds(const std::optional<JsonValue> &seconds)
{
    if (!seconds)
        return std::chrono::milliseconds(0);
    const auto text = seconds->toStringView();
    const auto value = seconds->isNumber() ? seconds->toDouble()
                       : text            ? parseDecimal(*text)
                                         : parseDecimal(RecordReader::textForm(*seconds).toStdString());
    if (!value || !std::isfinite(*value) || *value <= 0)
        return std::chrono::milliseconds(0);
    const double milliseconds = std::round(*value * 1000.0);
    if (milliseconds >= 9.2e18)
        return std::chrono::milliseconds(0);
    return std::chrono::milliseconds(static_cast<qint64>(milliseconds));
}

ServerMediaItem ServerMediaItem::fromJson(const JsonObject &json)
{
    const RecordReader r(json);
    ServerMediaItem item;
    item.id = r.text("id", QString());
    item.createdBy = r.sharedText("created_by", QString());
    item.title = r.text("title", QString());
    item.description = r.optionalText("description");
    item.contentType = r.sharedText("content_type", QString());
    item.fileSizeBytes = lenientInteger(r.value("file_size_bytes"));
    item.s3Key = r.text("s3_key", QString());
    item.thumbnailS3Key = r.optionalText("thumbnail_s3_key");
    if (const auto metadata = r.optionalObject("metadata")) {
        item.duration = durationFromMetadata(metadata);
        item.metadataJson = r.value("metadata")->toJsonText();
    }
    const auto uploadDate = r.optionalDateTime("upload_date");
    item.uploadDate = uploadDate ? *uploadDate : DateTime::currentLocal();
    item.views = MediaInteraction::fromJson(r.value("views"));
    item.likes = MediaInteraction::fromJson(r.value("likes"));
    item.comments = MediaInteraction::fromJson(r.value("comments"));
    item.commentList = r.optionalRecordList<ServerMediaCommentItem>("comment_list");
    item.originalFilename = r.text("original_filename", QString());
    return item;
}

std::optional<JsonObject> ServerMediaItem::metadata() const
{
    if (!metadataJson)
        return std::nullopt;
    return JsonDocument::parse(*metadataJson).toObject();
}

QString ServerMediaItem::originalFilenameDisplay() const
{
    const QString &name = originalFilename;
    const qsizetype nameDot = name.lastIndexOf(u'.');
    if (nameDot >= 0 && !name.mid(nameDot + 1).trimmed().isEmpty() && !name.endsWith(u'.'))
        return name;
    const qsizetype keyDot = s3Key.lastIndexOf(u'.');
    const QString extension = keyDot >= 0 ? s3Key.mid(keyDot + 1).trimmed() : QString();
    return extension.isEmpty() ? name : name + u'.' + extension;
}

ServerMediaItem ServerMediaItem::withThumbnailS3Key(std::optional<QString> key) const
{
    ServerMediaItem copy = *this;
    copy.thumbnailS3Key = std::move(key);
    return copy;
}
