/*
 * Reads a media item leniently from JSON, with its interaction counts and play length, and derives
 * a display name and altered copies from it. fromJson queues several texts in a batch that must be
 * built before the item is returned, while the other fields are set directly. The play length goes
 * from the metadata through durationFromSeconds, which has a fast route for short decimals and
 * falls back to std::from_chars.
 */
#include "features/dashboard/services/media/server_media_item.h"

#include "shared/services/json/text_batch.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>

MediaInteraction MediaInteraction::fromJson(const std::optional<JsonValue> &json)
{
    if (!json)
        return {};
    if (const auto integer = json->toInteger())
        return {*integer, {}};
    const auto object = json->toObject();
    if (!object)
        return {};
    return fromObject(RecordReader(*object));
}

MediaInteraction MediaInteraction::read(const RecordReader &record, std::string_view key)
{
    // The type is checked before the value is read, so a string or an array ends in the default
    // branch and gives 0 instead of an error.
    switch (record.type(key)) {
    case JsonValue::Type::Integer: return {record.integerOrParsed(key), {}};
    case JsonValue::Type::Object: return fromObject(*record.objectReader(key));
    default: return {};
    }
}

MediaInteraction MediaInteraction::fromObject(const RecordReader &object)
{
    return {object.integerOrParsed("count"), object.sharedTextForms("from")};
}

namespace {

// "digits[.digits]" with at most 15 digits: the digits as an integer and the power of ten are
// both exact in a double, so one division gives the correctly rounded value, as from_chars does.
std::optional<double> plainDecimal(std::string_view text)
{
    // Indexed by the number of fraction digits, so the table must reach as far as the 15-digit
    // limit below.
    static constexpr double powersOfTen[] = {1e0, 1e1, 1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                             1e8, 1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15};
    quint64 digits = 0;
    int count = 0;
    // -1 means no dot has been seen; from 0 upwards it counts the digits after the dot.
    int fractionDigits = -1;
    for (const char c : text) {
        if (c == '.' && fractionDigits < 0) {
            fractionDigits = 0;
            continue;
        }
        // Characters below '0' wrap round to large unsigned values, so the one test for more than
        // 9 rejects them along with letters. A second dot, a minus sign and an exponent all leave
        // here, and parseDecimal then tries from_chars.
        const unsigned digit = unsigned(static_cast<unsigned char>(c)) - unsigned('0');
        if (digit > 9 || ++count > 15)
            return std::nullopt;
        digits = digits * 10 + digit;
        if (fractionDigits >= 0)
            ++fractionDigits;
    }
    // Turns down empty text, "." and "12.", where no digit follows the dot.
    if (count == 0 || fractionDigits == 0)
        return std::nullopt;
    // "12.3456" gives the digits 123456 with four after the dot, so 123456 / 10000 = 12.3456.
    // Without a dot, max() turns -1 into 0 and the divisor is 1.
    return double(digits) / powersOfTen[std::max(fractionDigits, 0)];
}

std::optional<double> parseDecimal(std::string_view text)
{
    const auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; };
    while (!text.empty() && blank(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && blank(text.back()))
        text.remove_suffix(1);
    // from_chars accepts no leading plus sign, so it is removed first.
    if (!text.empty() && text.front() == '+')
        text.remove_prefix(1);
    if (text.empty() || text.front() == '-' && text.size() > 1 && text[1] == '+')
        return std::nullopt;
    if (const auto plain = plainDecimal(text))
        return plain;
    double value = 0;
    const auto [stop, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // The whole text must be consumed, so "12abc" fails instead of giving 12.
    if (error != std::errc() || stop != text.data() + text.size())
        return std::nullopt;
    return value;
}

std::chrono::milliseconds durationFromMetadata(const RecordReader &metadata)
{
    // A format that is missing or not an object gives zero; the check must come first because the
    // reader is dereferenced below.
    if (metadata.type("format") != JsonValue::Type::Object)
        return std::chrono::milliseconds(0);
    return ServerMediaItem::durationFromSeconds(metadata.objectReader("format")->value("duration"));
}

} // namespace

std::chrono::milliseconds ServerMediaItem::durationFromSeconds(const std::optional<JsonValue> &seconds)
{
    if (!seconds)
        return std::chrono::milliseconds(0);
    const auto text = seconds->toStringView();
    // A JSON number is used directly and a string is parsed from its own characters; any other
    // value is parsed from its text form.
    const auto value = seconds->isNumber() ? seconds->toDouble()
                       : text            ? parseDecimal(*text)
                                         : parseDecimal(RecordReader::textForm(*seconds).toStdString());
    // from_chars also accepts "inf" and "nan", so these have to be stopped here.
    if (!value || !std::isfinite(*value) || *value <= 0)
        return std::chrono::milliseconds(0);
    // 12.3456 seconds become 12345.6 and round to 12346 ms.
    const double milliseconds = std::round(*value * 1000.0);
    // qint64 ends near 9.223e18 and converting a larger double is undefined, so the limit sits
    // just below. A product that overflowed to infinity is caught too.
    if (milliseconds >= 9.2e18)
        return std::chrono::milliseconds(0);
    return std::chrono::milliseconds(static_cast<qint64>(milliseconds));
}

ServerMediaItem ServerMediaItem::fromJson(const JsonObject &json)
{
    const RecordReader r(json);
    ServerMediaItem item;
    TextBatch texts;
    // Queues a text for its field and leaves the field empty if the key is absent. The field is
    // complete only after texts.build(), so item must stay in place until then.
    const auto text = [&](QString &target, std::string_view key) {
        if (const auto utf8 = r.optionalTextView(key))
            texts.add(target, *utf8);
    };
    const auto optionalText = [&](std::optional<QString> &target, std::string_view key) {
        // emplace() makes the optional present, so an empty string in the JSON stays distinct from
        // a missing key.
        if (const auto utf8 = r.optionalTextView(key))
            texts.add(target.emplace(), *utf8);
    };
    text(item.id, "id");
    item.createdBy = r.sharedText("created_by", QString());
    text(item.title, "title");
    optionalText(item.description, "description");
    item.contentType = r.sharedText("content_type", QString());
    item.fileSizeBytes = r.integerOrParsed("file_size_bytes");
    text(item.s3Key, "s3_key");
    optionalText(item.thumbnailS3Key, "thumbnail_s3_key");
    if (const auto metadata = r.objectReader("metadata")) {
        item.duration = durationFromMetadata(*metadata);
        item.metadataJson = metadata->toJsonText();
    }
    const auto uploadDate = r.optionalDateTime("upload_date");
    // Without an upload date the time of parsing is used, so two parses of the same JSON can
    // compare unequal.
    item.uploadDate = uploadDate ? *uploadDate : DateTime::currentLocal();
    item.views = MediaInteraction::read(r, "views");
    item.likes = MediaInteraction::read(r, "likes");
    item.comments = MediaInteraction::read(r, "comments");
    item.commentList = r.optionalRecordList<ServerMediaCommentItem>("comment_list");
    text(item.originalFilename, "original_filename");
    // Has to come after the last queued text and before the item is returned.
    texts.build();
    return item;
}

std::optional<JsonObject> ServerMediaItem::metadata() const
{
    if (!metadataJson)
        return std::nullopt;
    // Parses the stored text again on each call, so keep the result if it is needed repeatedly.
    return JsonDocument::parse(*metadataJson).toObject();
}

QString ServerMediaItem::originalFilenameDisplay() const
{
    const QString &name = originalFilename;
    const qsizetype nameDot = name.lastIndexOf(u'.');
    // A name with text after its last dot is shown unchanged. Otherwise the extension of the
    // storage key is added: "photo" with the key "u/abc.jpg" becomes "photo.jpg".
    if (nameDot >= 0 && !name.mid(nameDot + 1).trimmed().isEmpty() && !name.endsWith(u'.'))
        return name;
    const qsizetype keyDot = s3Key.lastIndexOf(u'.');
    const QString extension = keyDot >= 0 ? s3Key.mid(keyDot + 1).trimmed() : QString();
    return extension.isEmpty() ? name : name + u'.' + extension;
}

ServerMediaItem ServerMediaItem::withThumbnailS3Key(std::optional<QString> key) const
{
    // The original stays as it was; passing nullopt clears the thumbnail in the copy.
    ServerMediaItem copy = *this;
    copy.thumbnailS3Key = std::move(key);
    return copy;
}
