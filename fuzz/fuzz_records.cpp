// Reply records read from any JSON text. The first byte picks the record family. Beyond not
// crashing: the text reads the same wherever its buffer has room (copied or in place); its
// compact form is a fixed point and gives the same record or the same failure; every date
// read writes a text that reads back equal; a comment written out reads back equal; a media
// item's kept metadata decodes to the text it keeps.
#include "features/auth/services/account_responses.h"
#include "features/dashboard/services/cloudfront/signed_cookie_responses.h"
#include "features/dashboard/services/dashboard/server_dashboard_records.h"
#include "features/dashboard/services/media/media_responses.h"
#include "features/dashboard/services/members/member_responses.h"
#include "features/dashboard/services/servers/server_responses.h"
#include "features/dashboard/services/uploads/upload_responses.h"
#include "features/dashboard/services/users/user_info.h"
#include "features/dashboard/widgets/server_content/media/maximized/services/comments/comment_responses.h"
#include "fuzz_check.h"

#include <QtGlobal>

#include <nlohmann/json.hpp>

#include <cstdint>
#include <functional>
#include <string>

namespace {

using Json = nlohmann::ordered_json;

// Fields are turned into JSON so that two reads of the same record can be compared with a single
// ==.
Json text(const QString &value) { return value.toStdString(); }
// An absent string becomes null and a present but empty one becomes "", so a read that confuses
// the two shows up as a difference.
Json text(const std::optional<QString> &value) { return value ? text(*value) : Json(); }
Json texts(const QStringList &values)
{
    Json list = Json::array();
    for (const QString &value : values)
        list.push_back(text(value));
    return list;
}
// Checks while it converts: the ISO text must parse back to an equal DateTime, or the run aborts
// here. A caller can therefore drop the result and still have the date checked, as mediaItem()
// does.
Json date(const DateTime &value)
{
    const QString written = value.toIsoString();
    FUZZ_CHECK(DateTime::parse(written) == value);
    return text(written);
}
Json date(const std::optional<DateTime> &value) { return value ? date(*value) : Json(); }
// Keeps the order of the items, so two reads that hold the same items in a different order do not
// compare equal.
template <typename T, typename F> Json list(const QList<T> &items, F &&describe)
{
    Json described = Json::array();
    for (const T &item : items)
        described.push_back(describe(item));
    return described;
}
// Null stands for an absent part, so a missing list (null) never equals an empty one ([]).
template <typename T, typename F> Json optional(const std::optional<T> &value, F &&describe)
{
    return value ? describe(*value) : Json();
}

// Takes the comment through its own writer, through text and back through the reader, then
// compares what the second reading writes with what the first wrote. Equality is judged on the
// written JSON, not on the members of the two items.
Json comment(const ServerMediaCommentItem &item)
{
    const Json written = item.toJson();
    const std::string writtenText = written.dump();
    const JsonValue back = JsonDocument::parse(QByteArray::fromStdString(writtenText));
    FUZZ_CHECK(ServerMediaCommentItem::fromJson(*back.toObject()).toJson() == written);
    return written;
}

Json interaction(const MediaInteraction &value) { return {value.count, texts(value.from)}; }

Json mediaItem(const ServerMediaItem &item)
{
    // The upload date defaults to the time of the read, so it is checked but not compared.
    date(item.uploadDate);
    Json metadata;
    if (item.metadataJson) {
        const auto decoded = item.metadata();
        // The kept text must decode, and the decoded value must write exactly that text again;
        // JSON that merely means the same is not enough.
        FUZZ_CHECK(decoded && decoded->toJsonText() == *item.metadataJson);
        metadata = item.metadataJson->toStdString();
    }
    // Values go by position without keys, since both sides of a comparison are built by this same
    // code. A new field needs an entry here, or a difference in it goes unnoticed.
    return {text(item.id), text(item.createdBy), text(item.title), text(item.description), text(item.contentType),
            item.fileSizeBytes, text(item.s3Key), text(item.thumbnailS3Key), metadata, interaction(item.views),
            interaction(item.likes), interaction(item.comments), optional(item.commentList, [](const auto &comments) {
                return list(comments, comment);
            }),
            text(item.originalFilename), text(item.originalFilenameDisplay()), qint64(item.duration.count())};
}

Json member(const ServerMember &value)
{
    return {text(value.memberId), text(value.username), text(value.identifier),
            text(value.profilePictureThumbnailS3Key), value.isAdmin, date(value.joinDate)};
}

Json storage(const GetServerStorageData &value)
{
    return {value.capacityBytes, value.occupiedBytes, value.reservedBytes, value.reservedCount, value.videosBytes,
            value.imagesBytes, value.audioBytes, value.videosCount, value.imagesCount, value.audioCount};
}

// Banner, media, members and storage are described separately, and each is null when the reply
// lacks it. A reply without media thus differs from one whose media list is empty.
Json dashboard(const JsonObject &object)
{
    const auto reply = GetServerDashboardResponse::fromJson(object);
    return {text(reply.bannerUrl),
            optional(reply.mediaData,
                     [](const GetServerMediaData &data) {
                         return Json{list(data.media, mediaItem), data.count, text(data.mediaContext)};
                     }),
            optional(reply.membersData,
                     [](const GetServerMembersData &data) { return Json{list(data.members, member), data.count}; }),
            optional(reply.storageData, storage)};
}

Json logIn(const JsonObject &object)
{
    return optional(LogInResponse::fromJson(object).data, [](const LogInData &data) { return text(data.accessToken); });
}

Json userInfo(const JsonObject &object)
{
    const UserInfo user = GetUserInfoResponse::fromJson(object).data;
    return {text(user.id), text(user.email), text(user.username), text(user.identifier),
            text(user.profilePictureThumbnailS3Key), date(user.creationDate), date(user.usernameUpdatedAt),
            date(user.identifierUpdatedAt), user.videosUploaded, user.imagesUploaded, user.audioUploaded};
}

Json singleMedia(const JsonObject &object)
{
    return optional(GetSingleServerMediaResponse::fromJson(object).media, mediaItem);
}

Json upload(const JsonObject &object)
{
    const auto reply = UploadServerMediaResponse::fromJson(object);
    Json fields = Json::array();
    // Pairs in an array, not keys of an object, so that the order in which the fields are iterated
    // is compared too.
    for (const auto &[name, value] : reply.presignedS3UrlData.fields)
        fields.push_back({text(name), text(value)});
    return {text(reply.mediaId), text(reply.presignedS3UrlData.url), fields};
}

Json inviteCode(const JsonObject &object)
{
    return optional(GetInviteCodeResponse::fromJson(object).data, [](const InviteCodeData &data) {
        return Json{text(data.inviteCode), date(data.lastRegeneratedAt),
                    optional(data.lastRegeneratedBy, [](const InviteCodeUser &user) {
                        return Json{text(user.username), text(user.identifier)};
                    })};
    });
}

Json bans(const JsonObject &object)
{
    return optional(GetServerBansResponse::fromJson(object).data, [](const GetServerBansData &data) {
        return Json{list(data.bannedUsers,
                         [](const BannedUser &user) {
                             return Json{text(user.userId), date(user.issueDate), text(user.userInfo.username),
                                         text(user.userInfo.identifier),
                                         text(user.userInfo.profilePictureThumbnailS3Key)};
                         }),
                    data.count};
    });
}

// Only exp is compared on success; an error that fromJson() throws is compared as well, because
// outcome() catches it.
Json signedCookie(const JsonObject &object) { return text(GetCloudfrontSignedCookieResponse::fromJson(object).exp); }

Json servers(const JsonObject &object)
{
    const auto reply = GetServersResponse::fromJson(object);
    // Stays null when the reply has no media ids, and becomes an array, possibly empty, when it
    // has them.
    Json mediaIds;
    if (reply.mediaIds) {
        mediaIds = Json::array();
        for (const QString &server : reply.mediaIds->keys()) {
            Json tabs = Json::array();
            // The key was just taken from keys() of the same map, so find() is dereferenced
            // without a check.
            const TabMediaIds &tabIds = *reply.mediaIds->find(server);
            for (const ServerMediaTab &tab : tabIds.keys())
                tabs.push_back({text(tab.name()), texts(tabIds.find(tab)->items())});
            mediaIds.push_back({text(server), tabs});
        }
    }
    return {optional(reply.data,
                     [](const QList<Server> &list_) {
                         // The parameter is spelled list_ because one named list would hide the
                         // list() helper called here.
                         return list(list_, [](const Server &server) {
                             return Json{text(server.id), text(server.serverName), text(server.creator),
                                         date(server.creationDate), texts(server.admins), text(server.bannerUrl),
                                         text(server.accentColour)};
                         });
                     }),
            mediaIds};
}

Json comments(const JsonObject &object) { return list(GetServerMediaCommentsResponse::fromJson(object).comments, comment); }

// The position in this table is part of the input format: the first byte modulo the ten entries
// picks the reader, so byte 13 gives 13 % 10 = 3, singleMedia. Adding or moving an entry changes
// which reader the inputs already collected will reach.
const std::function<Json(const JsonObject &)> families[] = {dashboard, logIn,   userInfo,     singleMedia, upload,
                                                            inviteCode, bans,   signedCookie, servers,     comments};

// The record read, or the failure's text.
Json outcome(const std::function<Json(const JsonObject &)> &read, const JsonObject &object)
{
    // The leading flag keeps a record from ever comparing equal to a failure. A record error gives
    // [false, key path, problem] and a JSON error gives [false, message], so both the kind and the
    // wording of a failure must match. Exceptions of other types are not caught and end the run.
    try {
        return {true, read(object)};
    } catch (const RecordReadError &error) {
        return {false, text(error.keyPath()), text(error.problem())};
    } catch (const JsonError &error) {
        return {false, error.what()};
    }
}

// The text as a reply body (room reserved after it), right after remove() (room only before
// it) and as a plain copy.
QList<QByteArray> arrangements(const char *data, qsizetype size)
{
    QByteArray reserved(data, size);
    reserved.reserve(size + JsonDocument::padding);
    // The text is placed behind 2 * padding spaces. Removing them from the front moves the start
    // of the array forward instead of moving the text, which leaves the text at the end of its
    // buffer.
    QByteArray front(size + 2 * JsonDocument::padding, ' ');
    std::copy_n(data, size, front.data() + 2 * JsonDocument::padding);
    front.remove(0, 2 * JsonDocument::padding);
    // QByteArray copies share their buffer, so the room set up above survives the move into the
    // list. Changing an element later would detach it and could lose that arrangement.
    return {reserved, front, QByteArray(data, size)};
}

// Turns a refused text into nullopt, so that a refusal can be compared between arrangements like a
// result.
std::optional<JsonValue> parsed(const QByteArray &text)
{
    try {
        return JsonDocument::parse(text);
    } catch (const JsonError &) {
        return std::nullopt;
    }
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    // Local dates are read in a zone with daylight saving.
    qputenv("TZ", "Europe/Berlin");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    // The first byte is needed to pick the reader, and size - 1 below would wrap around for an
    // empty input.
    if (size == 0)
        return 0;
    const auto &read = families[data[0] % std::size(families)];
    std::optional<JsonValue> document;
    std::optional<QByteArray> firstCompact;
    bool first = true;
    for (const QByteArray &text : arrangements(reinterpret_cast<const char *>(data + 1), qsizetype(size - 1))) {
        const auto value = parsed(text);
        const auto compact = value ? std::optional(value->toJsonText()) : std::nullopt;
        // Each result is compared with the one before it, which makes all three equal. Since a
        // failed parse is nullopt, a text accepted in one arrangement and refused in another also
        // breaks the rule. The first round has nothing to compare with.
        FUZZ_CHECK(first || compact == firstCompact);
        first = false;
        firstCompact = compact;
        document = value;
    }
    // Refusing the text is a valid result, as long as all arrangements agreed on it. What goes on
    // from here is the value from the last one, the plain copy.
    if (!document)
        return 0;
    const auto object = document->toObject();
    // The readers take an object, so an array, number or other value at the root ends the run
    // here.
    if (!object)
        return 0;
    const QByteArray compact = object->toJsonText();
    // Neither step is guarded: text written from an object has to parse as an object again, and a
    // JsonError thrown here ends the run.
    const JsonObject again = *JsonDocument::parse(compact).toObject();
    FUZZ_CHECK(again.toJsonText() == compact);
    // Reads the record from the original object and from its compact form. Failures are compared
    // as well, so an input that no reader accepts still tests that the error stays the same.
    FUZZ_CHECK(outcome(read, *object) == outcome(read, again));
    return 0;
}
