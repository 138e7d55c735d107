/*
 * Turns the JSON replies of the server endpoints into typed results. Each parser wraps the object
 * in a RecordReader, keeps the fields callers need and runs the other reads only for their checks,
 * so a reply of the wrong shape fails even where the value is thrown away. Nested records are
 * built by the reader from the record type it is given. The server list is read twice: once into
 * Server records and once into media ids keyed by server and tab.
 */
#include "features/dashboard/services/servers/server_responses.h"

GetServersResponse GetServersResponse::fromJson(const JsonObject &json)
{
    const RecordReader r(json);
    // The text is dropped; the read makes a reply without a "message" fail before its data is
    // looked at.
    r.requiredText("message");
    GetServersResponse response;
    response.data = r.optionalRecordList<Server>("data");
    // A second pass over the same value. It may come back empty without affecting the server list
    // already stored in `data`.
    response.mediaIds = parseMediaIds(r.value("data"));
    return response;
}

// Bad input ends in two ways. If the data is no array, or one server has no "media_ids" object,
// the whole result is nullopt. If "media_ids" is there but the id or a tab's list cannot be read,
// a RecordReadError leaves the method. An empty array gives a present but empty result.
std::optional<ServerMediaIds> GetServersResponse::parseMediaIds(const std::optional<JsonValue> &data)
{
    const auto servers = data ? data->toArray() : std::nullopt;
    if (!servers)
        return std::nullopt;
    ServerMediaIds result;
    bool complete = true;
    qsizetype index = 0;
    servers->forEach([&](const JsonValue &element) {
        // Returning from the callback ends only the current element, so this flag turns the
        // remaining calls into no-ops once one server was incomplete.
        if (!complete)
            return;
        // Built before any check so that the index moves on with the elements: the second server
        // is reported as "data[1]".
        const QString where = QStringLiteral("data[") + QString::number(index++) + u']';
        const auto server = element.toObject();
        const auto mediaIds = server ? server->value("media_ids") : std::nullopt;
        const auto lists = mediaIds ? mediaIds->toObject() : std::nullopt;
        if (!lists) {
            complete = false;
            return;
        }
        // The error's location is put together from the inside out: a bad tab list gains
        // "media_ids" in the inner handler and the element's "data[n]" in the outer one, while a
        // missing id gains only the latter.
        try {
            const RecordReader serverReader(*server);
            const QString id = serverReader.requiredText("id");
            const RecordReader listReader(*lists);
            TabMediaIds tabs;
            for (const ServerMediaTab tab : ServerMediaTab::all()) {
                try {
                    tabs.insert(tab, MediaIdSet::fromRange(listReader.textList(tab.mediaContext().toStdString())));
                } catch (const RecordReadError &error) {
                    throw error.within(QStringLiteral("media_ids"));
                }
            }
            result.insert(id, std::move(tabs));
        } catch (const RecordReadError &error) {
            throw error.within(where);
        }
    });
    // Servers collected before the incomplete one are discarded, so callers never see a partial
    // map.
    if (!complete)
        return std::nullopt;
    return result;
}

ServerInfoData ServerInfoData::fromJson(const JsonObject &json)
{
    const RecordReader r(json);
    // The values follow the declaration order of the members. Both are QString, so swapping them
    // would still compile.
    return {r.requiredText("server_name"), r.requiredText("accent_colour")};
}

GetServerInfoResponse GetServerInfoResponse::fromJson(const JsonObject &json)
{
    const RecordReader r(json);
    GetServerInfoResponse response;
    response.data = r.optionalRecord<ServerInfoData>("data");
    r.validateOptionalTexts({"message", "server_id"});
    return response;
}

ServerBannerData ServerBannerData::fromJson(const JsonObject &json)
{
    const RecordReader r(json);
    ServerBannerData banner;
    // QString() is the fallback, so a missing id does not fail the reply, and the member needs no
    // optional.
    banner.mediaId = r.text("media_id", QString());
    r.validateOptionalTexts({"server_id"});
    r.optionalNumber("downloads");
    banner.thumbnailS3Key = r.optionalText("thumbnail_s3_key");
    r.validateOptionalTexts({"created_by", "original_filename"});
    r.optionalNumber("file_size_bytes");
    // "upload_date" is only checked to be text: its content is not used.
    r.validateOptionalTexts({"s3_key", "upload_date"});
    r.optionalObject("metadata");
    return banner;
}

GetServerBannerResponse GetServerBannerResponse::fromJson(const JsonObject &json)
{
    const RecordReader r(json);
    GetServerBannerResponse response;
    response.banner = r.optionalRecord<ServerBannerData>("banner");
    r.validateOptionalTexts({"message", "server_id"});
    return response;
}

CreateServerResponse CreateServerResponse::fromJson(const JsonObject &json)
{
    const RecordReader r(json);
    r.requiredText("message");
    r.validateOptionalTexts({"server_id"});
    // Nothing of the reply is kept; getting a value back at all means that the checks above
    // passed.
    return {};
}

JoinServerResponse JoinServerResponse::fromJson(const JsonObject &json)
{
    const RecordReader r(json);
    r.requiredText("message");
    r.validateOptionalTexts({"server_id", "user_id"});
    return {};
}

LeaveServerResponse LeaveServerResponse::fromJson(const JsonObject &json)
{
    const RecordReader r(json);
    r.requiredText("message");
    r.validateOptionalTexts({"server_id", "user_id"});
    return {};
}

DeleteServerResponse DeleteServerResponse::fromJson(const JsonObject &json)
{
    const RecordReader r(json);
    r.requiredText("message");
    r.validateOptionalTexts({"server_id"});
    return {};
}

UpdateServerNameResponse UpdateServerNameResponse::fromJson(const JsonObject &json)
{
    const RecordReader r(json);
    r.requiredText("message");
    r.validateOptionalTexts({"server_id", "server_name", "error", "uuid", "user_id"});
    return {};
}

UpdateServerAccentColourResponse UpdateServerAccentColourResponse::fromJson(const JsonObject &json)
{
    const RecordReader r(json);
    UpdateServerAccentColourResponse response;
    // Kept for the caller, unlike the message of a rename, which is only checked.
    response.message = r.requiredText("message");
    r.validateOptionalTexts({"server_id", "accent_colour", "error", "uuid", "user_id"});
    return response;
}
