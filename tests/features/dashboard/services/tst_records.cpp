/*
 * Checks how the dashboard's reply records read JSON, without a service or network. readingRules()
 * is driven by a table: a row names a record kind, parsers() turns that name into the record's
 * fromJson(), and the read must fail on the row's key path or, if that is empty, succeed. The
 * other slots read valid JSON and compare the resulting values: defaults, lenient conversions,
 * durations, order and text written back. Most rows start from shared fragments of JSON members,
 * which withObject(), patched() and without() turn into complete objects. initTestCase() sets the
 * CDN host that the banner URLs are built from.
 */
#include <QRandomGenerator>
#include <QTest>
#include <charconv>
#include <cmath>
#include <functional>

#include "features/dashboard/services/cloudfront/signed_cookie_responses.h"
#include "features/dashboard/services/dashboard/server_dashboard_records.h"
#include "features/dashboard/services/media/media_responses.h"
#include "features/dashboard/services/members/member_responses.h"
#include "features/dashboard/services/servers/server_responses.h"
#include "features/dashboard/services/uploads/upload_responses.h"
#include "features/dashboard/services/users/user_info.h"
#include "features/dashboard/widgets/server_content/media/maximized/services/comments/comment_responses.h"
#include "shared/services/app_hosts.h"

namespace {

// For literals known to be valid: the result is dereferenced unchecked, so the text must parse and
// have an object at the top level.
JsonObject object(const QByteArray &text) { return *JsonDocument::parse(text).toObject(); }

using Parse = std::function<void(const JsonObject &)>;
// Wraps T::fromJson() in a common signature so that records of different types fit into one table.
// The record itself is thrown away; what counts is whether reading it throws.
template <typename T> Parse parserOf()
{
    return [](const JsonObject &json) { T::fromJson(json); };
}

// Maps the "kind" column to a parser, since a test row can hold a name but not a type. A new
// record kind needs an entry here before rows can use it. The table is built on first use and
// lives until the program ends, so returning a reference is fine.
const QHash<QString, Parse> &parsers()
{
    static const QHash<QString, Parse> all{
        {"Server", parserOf<Server>()},
        {"GetServersResponse", parserOf<GetServersResponse>()},
        {"GetServerBannerResponse", parserOf<GetServerBannerResponse>()},
        {"GetServerInfoResponse", parserOf<GetServerInfoResponse>()},
        {"UpdateServerNameResponse", parserOf<UpdateServerNameResponse>()},
        {"ServerMember", parserOf<ServerMember>()},
        {"GetServerStorageData", parserOf<GetServerStorageData>()},
        {"ServerMediaItem", parserOf<ServerMediaItem>()},
        {"GetServerDashboardResponse", parserOf<GetServerDashboardResponse>()},
        {"DeleteServerMediaResponse", parserOf<DeleteServerMediaResponse>()},
        {"RecordServerMediaViewResponse", parserOf<RecordServerMediaViewResponse>()},
        {"GetServerMediaCommentsResponse", parserOf<GetServerMediaCommentsResponse>()},
        {"CreateServerMediaCommentResponse", parserOf<CreateServerMediaCommentResponse>()},
        {"UploadServerMediaResponse", parserOf<UploadServerMediaResponse>()},
        {"VerifyServerMediaUploadResponse", parserOf<VerifyServerMediaUploadResponse>()},
        {"UserInfo", parserOf<UserInfo>()},
        {"UpdateUserInfoResponse", parserOf<UpdateUserInfoResponse>()},
        {"GetInviteCodeResponse", parserOf<GetInviteCodeResponse>()},
        {"GetServerBansResponse", parserOf<GetServerBansResponse>()},
        {"KickMemberResponse", parserOf<KickMemberResponse>()},
        {"GetCloudfrontSignedCookieResponse", parserOf<GetCloudfrontSignedCookieResponse>()},
    };
    return all;
}

// Includes its own JSON quotes, so it can be appended straight after a colon. It has to stay above
// the fragments that use it: globals in one source file are initialised in the order of their
// definition.
const QByteArray date = R"("2024-01-02T03:04:05Z")";
// The four keys a server cannot do without. Like the fragments below it has no outer braces, so a
// test can append further members, such as ,"banner_url":null, before closing the object.
const QByteArray server = R"("id":"s1","server_name":"Film club","creator":"u1","creation_date":)" + date;
// A complete member. The optional thumbnail key is left out, and rows patch it in.
const QByteArray member = R"("member_id":"m1","username":"ann","identifier":"ann#1","is_admin":false,"join_date":)" + date
                          + R"(,"creation_date":)" + date + R"(,"videos_uploaded":1,"images_uploaded":0,"audio_uploaded":0)";
// Every key here is an integer, which makes it the base for the rows on missing keys and on reals
// such as 5.0.
const QByteArray storage = R"("brivel_level":1,"capacity_bytes":100,"occupied_bytes":5,"reserved_bytes":0,)"
                           R"("reserved_count":0,"videos_bytes":5,"images_bytes":0,"audio_bytes":0,)"
                           R"("videos_count":1,"images_count":0,"audio_count":0)";
// A complete user without the two optional update dates.
const QByteArray user = R"("id":"u1","email":"a@b.c","username":"ann","identifier":"ann#1","creation_date":)" + date
                        + R"(,"videos_uploaded":1,"images_uploaded":2,"audio_uploaded":3)";
// Deliberately left open after the first form field. A row ends it with "}}}", closing the fields,
// the upload data and the reply, or first adds another field such as ,"n":1.
const QByteArray presigned = R"("presigned_s3_url_data":{"url":"https://up","fields":{"key":"k")";

// Expects members joined by commas, without a leading or trailing one.
QByteArray withObject(const QByteArray &members) { return '{' + members + '}'; }

// The object with the patch's keys set (in place when present, else appended).
QByteArray patched(const QByteArray &members, const QByteArray &patch)
{
    // ordered_json keeps the keys as written, where plain nlohmann::json would sort them. The text
    // is produced anew, so a number may change its spelling: 1e2 comes out as 100.0, which is
    // still a real and not an integer.
    auto json = nlohmann::ordered_json::parse(withObject(members).toStdString());
    const auto changes = nlohmann::ordered_json::parse(patch.toStdString());
    // A null in the patch is stored as null and does not remove the key. Rows about a missing key
    // use without() instead.
    for (const auto &[key, value] : changes.items())
        json[key] = value;
    return QByteArray::fromStdString(json.dump());
}

// Erasing a key that is not there changes nothing, so a misspelt key would leave a complete object
// and the row would report that the read succeeded.
QByteArray without(const QByteArray &members, const char *key)
{
    auto json = nlohmann::ordered_json::parse(withObject(members).toStdString());
    json.erase(key);
    return QByteArray::fromStdString(json.dump());
}

} // namespace

class TestRecords : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase()
    {
        // The variable must be set before the reload, which makes AppHosts take up the new value.
        // The port is part of the host and has to reappear in the URLs that bannerUrl() expects.
        qputenv("CORVALEN_CDN_HOST", "cdn.test:8443");
        AppHosts::reloadForTests();
    }
    // Qt Test pairs slots by name: the one ending in _data fills the table, then its partner runs
    // once for each row.
    void readingRules_data();
    void readingRules();
    void serverFields();
    void bannerUrl_data();
    void bannerUrl();
    void mediaIdsAllOrNothing();
    void mediaItemLenientValues();
    void fileSize_data();
    void fileSize();
    void interaction_data();
    void interaction();
    void duration_data();
    void duration();
    void durationTextMatchesTheGeneralParse();
    void originalFilenameDisplay_data();
    void originalFilenameDisplay();
    void missingUploadDateIsParseTime();
    void commentToJsonKeepsZoneAndMicroseconds();
    void messagesRetainedOrDefaulted();
    void presignedFieldsKeepOrder();
};

// Each row: a record kind, a JSON object, and the key path the read must fail on ("" when it
// must succeed). Failures name the first bad key, nested paths included.
void TestRecords::readingRules_data()
{
    // The column names must match the QFETCH variables in readingRules().
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QByteArray>("json");
    QTest::addColumn<QString>("failsOn");

    QTest::newRow("server: required keys") << "Server" << withObject(server) << "";
    // Unknown keys are skipped whatever they hold, here a list with an object inside.
    QTest::newRow("server: extra keys ignored") << "Server" << patched(server, R"({"x":[1,{"y":2}]})") << "";
    QTest::newRow("server: missing id") << "Server" << withObject(R"("server_name":"n","creator":"u","creation_date":)" + date) << "id";
    // For a required key null is as bad as no key at all. For the optional ones in the "admins
    // null" row it simply means no value.
    QTest::newRow("server: null is absent") << "Server" << patched(server, R"({"creator":null})") << "creator";
    QTest::newRow("server: name of wrong type") << "Server" << patched(server, R"({"server_name":5})") << "server_name";
    QTest::newRow("server: unparsable date") << "Server" << patched(server, R"({"creation_date":"yesterday"})") << "creation_date";
    QTest::newRow("server: date not text") << "Server" << patched(server, R"({"creation_date":1700000000})") << "creation_date";
    QTest::newRow("server: admins null") << "Server" << patched(server, R"({"admins":null,"banner_url":null,"accent_colour":null})") << "";
    // Indexes in key paths count from zero, so the 7 after "a" is admins[1].
    QTest::newRow("server: admin not text") << "Server" << patched(server, R"({"admins":["a",7]})") << "admins[1]";
    // Optional does not mean lenient: the key may be missing or null, but a value of the wrong
    // type fails the read.
    QTest::newRow("server: accent colour number") << "Server" << patched(server, R"({"accent_colour":16777215})") << "accent_colour";

    QTest::newRow("servers: message required") << "GetServersResponse" << QByteArray("{}") << "message";
    QTest::newRow("servers: no data") << "GetServersResponse" << QByteArray(R"({"message":"ok"})") << "";
    // One bad element fails the whole reply, and the elements before it are not kept. The second
    // server has only an id, and of its three missing keys the path names server_name, the first
    // one.
    QTest::newRow("servers: bad element fails all")
        << "GetServersResponse" << QByteArray(R"({"message":"ok","data":[{)" + server + R"(},{"id":"s2"}]})") << "data[1].server_name";
    QTest::newRow("servers: element not an object")
        << "GetServersResponse" << QByteArray(R"({"message":"ok","data":[1]})") << "data[0]";
    // Paths run through maps as well: the tab's name stands between the list index of the server
    // and that of the media id.
    QTest::newRow("servers: media id not text")
        << "GetServersResponse"
        << QByteArray(R"({"message":"ok","data":[{)" + server + R"(,"media_ids":{"server-image":["a",3]}}]})")
        << "data[0].media_ids.server-image[1]";

    QTest::newRow("banner: all optional") << "GetServerBannerResponse" << QByteArray("{}") << "";
    // A banner's upload date is taken as text and its download count may be a real such as 2.5,
    // unlike the dates and counts of most other records here.
    QTest::newRow("banner: upload date not interpreted")
        << "GetServerBannerResponse" << QByteArray(R"({"banner":{"upload_date":"not a date","downloads":2.5}})") << "";
    QTest::newRow("banner: downloads must be a number")
        << "GetServerBannerResponse" << QByteArray(R"({"banner":{"downloads":"2"}})") << "banner.downloads";
    QTest::newRow("banner: validated message type")
        << "GetServerBannerResponse" << QByteArray(R"({"message":1})") << "message";
    // The "data" object as a whole may be missing, but once it is there its keys are required.
    QTest::newRow("server info: data strict")
        << "GetServerInfoResponse" << QByteArray(R"({"data":{"server_name":"n"}})") << "data.accent_colour";
    // "uuid" may be left out, as other rows show for optional text, but a number in its place is
    // refused.
    QTest::newRow("rename: validated text")
        << "UpdateServerNameResponse" << QByteArray(R"({"message":"ok","uuid":5})") << "uuid";

    QTest::newRow("member: complete") << "ServerMember" << patched(member, R"({"profile_picture_thumbnail_s3_key":null})") << "";
    // The count is demanded even if the dashboard makes no use of it.
    QTest::newRow("member: dropped count still required")
        << "ServerMember" << without(member, "audio_uploaded") << "audio_uploaded";
    // Integers are judged by how the number is written, not by its value: 1.0 equals 1 and still
    // fails. The same holds for storage sizes.
    QTest::newRow("member: 1.0 is no integer") << "ServerMember" << patched(member, R"({"videos_uploaded":1.0})") << "videos_uploaded";
    QTest::newRow("member: 1e2 is no integer") << "ServerMember" << patched(member, R"({"images_uploaded":1e2})") << "images_uploaded";
    QTest::newRow("member: boolean as text") << "ServerMember" << patched(member, R"({"is_admin":"true"})") << "is_admin";
    QTest::newRow("storage: complete") << "GetServerStorageData" << withObject(storage) << "";
    QTest::newRow("storage: unused level required")
        << "GetServerStorageData" << without(storage, "brivel_level") << "brivel_level";
    QTest::newRow("storage: 5.0 is no integer")
        << "GetServerStorageData" << patched(storage, R"({"capacity_bytes":5.0})") << "capacity_bytes";

    // The media item is the lenient record: every key may be missing.
    QTest::newRow("media item: empty is fine") << "ServerMediaItem" << QByteArray("{}") << "";
    // Wrong types are tolerated for the size and for the interaction counts. What they turn into
    // is checked by fileSize() and interaction().
    QTest::newRow("media item: lenient conversions")
        << "ServerMediaItem" << QByteArray(R"({"file_size_bytes":true,"views":"7","likes":[1],"comments":null})") << "";
    // Leniency ends at the text keys, the metadata and the upload date, where a wrong type or an
    // unreadable value fails as in the strict records.
    QTest::newRow("media item: title number") << "ServerMediaItem" << QByteArray(R"({"title":5})") << "title";
    QTest::newRow("media item: description object") << "ServerMediaItem" << QByteArray(R"({"description":{}})") << "description";
    QTest::newRow("media item: metadata list") << "ServerMediaItem" << QByteArray(R"({"metadata":[]})") << "metadata";
    QTest::newRow("media item: upload date not a date") << "ServerMediaItem" << QByteArray(R"({"upload_date":"soon"})") << "upload_date";
    // The path is the bare "from", without "likes." in front, unlike the full paths reported for
    // nested records elsewhere.
    QTest::newRow("media item: interaction ids not a list")
        << "ServerMediaItem" << QByteArray(R"({"likes":{"count":1,"from":"u1"}})") << "from";
    QTest::newRow("media item: comment not an object") << "ServerMediaItem" << QByteArray(R"({"comment_list":[1]})") << "comment_list[0]";
    // Comments inside a lenient item follow their own strict rule: each needs a creation date.
    QTest::newRow("media item: comment without date")
        << "ServerMediaItem" << QByteArray(R"({"comment_list":[{"id":"c"}]})") << "comment_list[0].creation_date";

    QTest::newRow("dashboard: empty") << "GetServerDashboardResponse" << QByteArray("{}") << "";
    QTest::newRow("dashboard: message must be text") << "GetServerDashboardResponse" << QByteArray(R"({"message":false})") << "message";
    // The empty first item passes, so the error carries index 1.
    QTest::newRow("dashboard: bad media item")
        << "GetServerDashboardResponse" << QByteArray(R"({"media_data":{"media":[{},{"s3_key":1}]}})") << "media_data.media[1].s3_key";
    QTest::newRow("dashboard: media count 3.0")
        << "GetServerDashboardResponse" << QByteArray(R"({"media_data":{"count":3.0}})") << "media_data.count";
    QTest::newRow("dashboard: one bad member fails the reply")
        << "GetServerDashboardResponse"
        << QByteArray(R"({"members_data":{"count":2,"members":[{)" + member + R"(},{"member_id":"m2"}]}})")
        << "members_data.members[1].username";
    // A dashboard may lack "members_data" altogether, but when the object is present it must hold
    // the list, even with a count of 0.
    QTest::newRow("dashboard: members list required")
        << "GetServerDashboardResponse" << QByteArray(R"({"members_data":{"count":0}})") << "members_data.members";

    // "media_id" would fail with its number 5, yet it is not looked at once "mediaId" has a value.
    QTest::newRow("delete media: mediaId read first")
        << "DeleteServerMediaResponse" << QByteArray(R"({"mediaId":"a","media_id":5})") << "";
    QTest::newRow("delete media: mediaId of wrong type")
        << "DeleteServerMediaResponse" << QByteArray(R"({"mediaId":5,"media_id":"a"})") << "mediaId";
    // A null "mediaId" counts as absent and sends the reader on to "media_id", whose number then
    // fails. A "mediaId" of the wrong type, as in the row before, fails at once without that
    // second try.
    QTest::newRow("delete media: media_id when mediaId null")
        << "DeleteServerMediaResponse" << QByteArray(R"({"mediaId":null,"media_id":5})") << "media_id";
    // The number 1 is not accepted for true.
    QTest::newRow("view: counted must be boolean")
        << "RecordServerMediaViewResponse" << QByteArray(R"({"counted":1})") << "counted";

    QTest::newRow("comments: none") << "GetServerMediaCommentsResponse" << QByteArray("{}") << "";
    QTest::newRow("comments: count 2.0") << "GetServerMediaCommentsResponse" << QByteArray(R"({"count":2.0})") << "count";
    QTest::newRow("comments: deleted flag as text")
        << "GetServerMediaCommentsResponse" << QByteArray(R"({"comments":[{"creation_date":)" + date + R"(,"is_deleted":"no"}]})")
        << "comments[0].is_deleted";
    QTest::newRow("comments: parent not text")
        << "GetServerMediaCommentsResponse" << QByteArray(R"({"comments":[{"creation_date":)" + date + R"(,"parent":1}]})")
        << "comments[0].parent";
    // The text has the shape of a date, but there is no month 13.
    QTest::newRow("new comment: unparsable date")
        << "CreateServerMediaCommentResponse" << QByteArray(R"({"creation_date":"2024-13-01"})") << "creation_date";

    QTest::newRow("upload: complete")
        << "UploadServerMediaResponse" << QByteArray(R"({"message":"ok","media_id":"m",)" + presigned + "}}}") << "";
    // "presigned" is closed by three braces: the form fields, the upload data and the reply.
    QTest::newRow("upload: no media id")
        << "UploadServerMediaResponse" << QByteArray(R"({"message":"ok",)" + presigned + "}}}") << "media_id";
    QTest::newRow("upload: field not text")
        << "UploadServerMediaResponse" << QByteArray(R"({"message":"ok","media_id":"m",)" + presigned + R"(,"n":1}}})")
        << "presigned_s3_url_data.fields.n";
    QTest::newRow("verify: media required")
        << "VerifyServerMediaUploadResponse" << QByteArray(R"({"message":"ok"})") << "media";
    // The keys of this object are spelt in capitals, unlike the snake case elsewhere, and "S3Key"
    // is the one left out.
    QTest::newRow("verify: media incomplete")
        << "VerifyServerMediaUploadResponse"
        << QByteArray(R"({"message":"ok","media":{"MediaID":"m","Status":"ok","ContentType":"image/png"}})") << "media.S3Key";

    QTest::newRow("user: complete") << "UserInfo" << patched(user, R"({"username_updated_at":null})") << "";
    QTest::newRow("user: upload count required")
        << "UserInfo" << without(user, "images_uploaded") << "images_uploaded";
    // An optional date may be absent or null, but text that is no date fails the read and is not
    // treated as absent.
    QTest::newRow("user: optional date must parse")
        << "UserInfo" << patched(user, R"({"identifier_updated_at":"later"})") << "identifier_updated_at";
    QTest::newRow("user update: data checked")
        << "UpdateUserInfoResponse" << QByteArray(R"({"message":"ok","data":{"username":"a"}})") << "data.identifier";
    // "server_id" sits beside "data", so the path has no prefix although "data" is complete.
    QTest::newRow("invite code: server id required")
        << "GetInviteCodeResponse" << QByteArray(R"({"message":"ok","data":{"invite_code":"abc"}})") << "server_id";
    QTest::newRow("invite code: regeneration date")
        << "GetInviteCodeResponse"
        << QByteArray(R"({"message":"ok","server_id":"s","data":{"invite_code":"abc","last_regenerated_at":"x"}})")
        << "data.last_regenerated_at";
    // Without the list the reply still reads, as a server with no bans. A malformed entry in a
    // list that is present fails it, as the next row shows.
    QTest::newRow("bans: no list") << "GetServerBansResponse" << QByteArray(R"({"message":"ok","data":{}})") << "";
    QTest::newRow("bans: one malformed entry")
        << "GetServerBansResponse"
        << QByteArray(R"({"message":"ok","data":{"banned_users":[{"user_id":"u","issue_date":)" + date + R"(}]}})")
        << "data.banned_users[0].user_info";
    QTest::newRow("kick: message required") << "KickMemberResponse" << QByteArray(R"({"server_id":"s"})") << "message";
    QTest::newRow("signed cookie: exp required")
        << "GetCloudfrontSignedCookieResponse" << QByteArray(R"({"message":"ok"})") << "exp";
}

// Runs one row. Both directions are checked: an expected failure that does not come is as wrong as
// one that comes unexpectedly or names another key.
void TestRecords::readingRules()
{
    QFETCH(QString, kind);
    QFETCH(QByteArray, json);
    QFETCH(QString, failsOn);
    // value() returns an empty function for a name that is not in the table, and the check below
    // turns a misspelt kind into a plain failure instead of a call through nothing.
    const Parse parse = parsers().value(kind);
    QVERIFY(parse);
    try {
        parse(object(json));
        QVERIFY2(failsOn.isEmpty(), qPrintable("read succeeded, expected a failure on " + failsOn));
    } catch (const RecordReadError &error) {
        // error.what() is shown only when the row expected success; otherwise the key path
        // decides.
        QVERIFY2(!failsOn.isEmpty(), error.what());
        QCOMPARE(error.keyPath(), failsOn);
    }
}

// The admins keep the order of the reply, u2 before u1. The server has neither colour nor banner,
// so the colour falls back to white while the banner stays absent. Whole seconds are written out
// with three decimals.
void TestRecords::serverFields()
{
    const Server s = Server::fromJson(object(patched(server, R"({"admins":["u2","u1"]})")));
    QCOMPARE(s.admins, QStringList({"u2", "u1"}));
    QCOMPARE(s.accentColour, QStringLiteral("#FFFFFF"));
    QVERIFY(!s.bannerUrl);
    QVERIFY(s.creationDate.isUtc());
    QCOMPARE(s.creationDate.toIsoString(), QStringLiteral("2024-01-02T03:04:05.000Z"));
}

// An empty "url" means that no banner is expected.
void TestRecords::bannerUrl_data()
{
    QTest::addColumn<QByteArray>("value");
    QTest::addColumn<QString>("url");
    QTest::newRow("absent") << QByteArray("null") << QString();
    // The \t is left for the JSON parser to turn into a tab, because C++ does not process escapes
    // in a raw string.
    QTest::newRow("blanks") << QByteArray(R"("  \t ")") << QString();
    // Blanks decide only whether there is a banner at all; they are not trimmed from a URL that is
    // there.
    QTest::newRow("https unchanged, blanks kept") << QByteArray(R"("https://x/b.png  ")") << "https://x/b.png  ";
    QTest::newRow("http unchanged") << QByteArray(R"("http://x/b.png")") << "http://x/b.png";
    QTest::newRow("object key") << QByteArray(R"("banners/s1.png")") << "https://cdn.test:8443/banners/s1.png";
}

// The server list and the dashboard both carry a banner, and the two readers must agree on every
// row.
void TestRecords::bannerUrl()
{
    QFETCH(QByteArray, value);
    QFETCH(QString, url);
    const auto fromServer = Server::fromJson(object(withObject(server + R"(,"banner_url":)" + value))).bannerUrl;
    const auto fromDashboard = GetServerDashboardResponse::fromJson(object(R"({"banner_url":)" + value + "}")).bannerUrl;
    QCOMPARE(fromServer.value_or(QString()), url);
    // value_or() makes "no banner" and "empty text" look alike, so has_value() is checked as well:
    // an empty URL must never be stored.
    QCOMPARE(fromServer.has_value(), !url.isEmpty());
    QCOMPARE(fromDashboard, fromServer);
}

// The map over all servers exists only if each server in the reply has a "media_ids" object; one
// without it takes the map away from the others too.
void TestRecords::mediaIdsAllOrNothing()
{
    // The first server has a repeated id and an unknown tab, the second an empty object. The
    // unknown tab's number is ignored, although a number under a known tab fails the read.
    const auto complete = GetServersResponse::fromJson(object(
        R"({"message":"ok","data":[{)" + server
        + R"(,"media_ids":{"server-video":["a","a","b"],"other":[1]}},{"id":"s2","server_name":"n","creator":"u","creation_date":)"
        + date + R"(,"media_ids":{}}]})"));
    QVERIFY(complete.mediaIds);
    QCOMPARE(complete.mediaIds->keys(), QStringList({"s1", "s2"}));
    const TabMediaIds &first = *complete.mediaIds->find("s1");
    // The second "a" is dropped and the order of first appearance stays.
    QCOMPARE(first.find(ServerMediaTab::videos)->items(), QStringList({"a", "b"}));
    QVERIFY(first.find(ServerMediaTab::images)->isEmpty());
    QVERIFY(first.find(ServerMediaTab::audio)->isEmpty());
    // Even an empty object yields an entry for each of the three tabs, so code looking up a tab
    // finds an empty set instead of nothing.
    QCOMPARE(complete.mediaIds->find("s2")->size(), 3);

    // The second server is a copy of the fragment with its id changed; replace() edits in place,
    // hence the temporary. It has no "media_ids", so both servers are read but the map is absent.
    const auto partial = GetServersResponse::fromJson(object(
        R"({"message":"ok","data":[{)" + server + R"(,"media_ids":{"server-video":["a"]}},{)"
        + QByteArray(server).replace(R"("s1")", R"("s2")") + "}]}"));
    QCOMPARE(partial.data->size(), 2);
    QVERIFY(!partial.mediaIds);
}

void TestRecords::mediaItemLenientValues()
{
    // With no keys at all, text is empty, numbers are 0 and the optional parts are absent. The
    // upload date has a slot of its own.
    const ServerMediaItem item = ServerMediaItem::fromJson(object("{}"));
    QCOMPARE(item.id, QString());
    QCOMPARE(item.fileSizeBytes, 0);
    QVERIFY(!item.description && !item.thumbnailS3Key && !item.metadataJson && !item.commentList);
    QCOMPARE(item.views.count, 0);
    QCOMPARE(item.duration.count(), 0);

    const ServerMediaItem full = ServerMediaItem::fromJson(object(
        R"({"id":"m1","metadata":{"format":{"duration":"2.5"},"n":1.0},"thumbnail_s3_key":"t.jpg",)"
        R"("comment_list":[{"creation_date":"2024-01-01 10:00:00","content":"hi"}]})"));
    // The duration comes from the metadata, where "2.5" seconds become 2500 milliseconds.
    QCOMPARE(full.duration.count(), 2500);
    // The metadata keeps the spelling of its numbers: 1.0 is still a real after being stored and
    // read again.
    QCOMPARE(full.metadata()->value("n")->isInteger(), false);
    QCOMPARE(full.commentList->size(), 1);
    QCOMPARE(full.commentList->first().content, QStringLiteral("hi"));
    // The change is made on a returned copy. Passing nullopt removes the thumbnail, and the id and
    // metadata come across unchanged.
    const ServerMediaItem changed = full.withThumbnailS3Key(std::nullopt);
    QVERIFY(!changed.thumbnailS3Key);
    QCOMPARE(changed.id, full.id);
    QCOMPARE(changed.metadataJson, full.metadataJson);
}

// Integers pass, also as text. Whatever else appears gives 0 instead of failing the read. The last
// row is 2^64 - 1, above the qint64 maximum of 9223372036854775807; it must give 0 and not wrap
// round to -1.
void TestRecords::fileSize_data()
{
    QTest::addColumn<QByteArray>("value");
    QTest::addColumn<qint64>("size");
    QTest::newRow("integer") << QByteArray("2048") << qint64(2048);
    QTest::newRow("text") << QByteArray(R"("2048")") << qint64(2048);
    QTest::newRow("real") << QByteArray("2048.0") << qint64(0);
    QTest::newRow("exponent") << QByteArray("2e3") << qint64(0);
    QTest::newRow("not a number") << QByteArray(R"("abc")") << qint64(0);
    QTest::newRow("null") << QByteArray("null") << qint64(0);
    QTest::newRow("beyond 64 bits") << QByteArray("18446744073709551615") << qint64(0);
}

void TestRecords::fileSize()
{
    QFETCH(QByteArray, value);
    QFETCH(qint64, size);
    QCOMPARE(ServerMediaItem::fromJson(object(R"({"file_size_bytes":)" + value + "}")).fileSizeBytes, size);
}

// "views" may be a bare integer, which gives a count without ids, or an object with both.
void TestRecords::interaction_data()
{
    QTest::addColumn<QByteArray>("value");
    QTest::addColumn<qint64>("count");
    QTest::addColumn<QStringList>("from");
    QTest::newRow("integer") << QByteArray("7") << qint64(7) << QStringList();
    // Text is accepted as the count inside the object, though the bare text "7" further down gives
    // 0. The ids 3 and 4.5 are turned into text and keep their places.
    QTest::newRow("object with text count and mixed ids")
        << QByteArray(R"({"count":"7","from":["u1",3,4.5]})") << qint64(7) << QStringList({"u1", "3", "4.5"});
    // A real count becomes 0 even though 7.0 is a whole number, just as with file sizes.
    QTest::newRow("object with real count") << QByteArray(R"({"count":7.0})") << qint64(0) << QStringList();
    QTest::newRow("text") << QByteArray(R"("7")") << qint64(0) << QStringList();
    QTest::newRow("real") << QByteArray("7.0") << qint64(0) << QStringList();
    QTest::newRow("list") << QByteArray("[1]") << qint64(0) << QStringList();
}

void TestRecords::interaction()
{
    QFETCH(QByteArray, value);
    QFETCH(qint64, count);
    QFETCH(QStringList, from);
    const ServerMediaItem item = ServerMediaItem::fromJson(object(R"({"views":)" + value + "}"));
    QCOMPARE(item.views.count, count);
    QCOMPARE(item.views.from, from);
}

// Durations arrive in seconds, as text or number, and are kept in whole milliseconds. Anything
// without a usable positive value becomes 0.
void TestRecords::duration_data()
{
    QTest::addColumn<QByteArray>("metadata");
    QTest::addColumn<qint64>("milliseconds");
    // 12.3456 s is 12345.6 ms, which rounds up to 12346.
    QTest::newRow("text seconds round to ms") << QByteArray(R"({"format":{"duration":"12.3456"}})") << qint64(12346);
    // 0.0005 s is exactly half a millisecond in decimal terms, and it becomes 1, not 0.
    QTest::newRow("half rounds away from zero") << QByteArray(R"({"format":{"duration":"0.0005"}})") << qint64(1);
    QTest::newRow("number") << QByteArray(R"({"format":{"duration":3}})") << qint64(3000);
    QTest::newRow("zero") << QByteArray(R"({"format":{"duration":0}})") << qint64(0);
    QTest::newRow("negative") << QByteArray(R"({"format":{"duration":"-1"}})") << qint64(0);
    QTest::newRow("not a number") << QByteArray(R"({"format":{"duration":"n/a"}})") << qint64(0);
    // std::from_chars accepts "inf" and "nan" as numbers, so a successful parse alone is not
    // enough to rule them out.
    QTest::newRow("infinity text") << QByteArray(R"({"format":{"duration":"inf"}})") << qint64(0);
    QTest::newRow("nan text") << QByteArray(R"({"format":{"duration":"nan"}})") << qint64(0);
    // 1e400 is beyond the range of a double. 1e300 in the next row fits, but its milliseconds do
    // not fit into 64 bits.
    QTest::newRow("overflowing text") << QByteArray(R"({"format":{"duration":"1e400"}})") << qint64(0);
    QTest::newRow("milliseconds beyond 64 bits") << QByteArray(R"({"format":{"duration":1e300}})") << qint64(0);
    QTest::newRow("no format") << QByteArray(R"({"streams":[]})") << qint64(0);
    QTest::newRow("format not an object") << QByteArray(R"({"format":"x"})") << qint64(0);
}

void TestRecords::duration()
{
    QFETCH(QByteArray, metadata);
    QFETCH(qint64, milliseconds);
    QCOMPARE(ServerMediaItem::fromJson(object(R"({"metadata":)" + metadata + "}")).duration.count(), milliseconds);
}

void TestRecords::durationTextMatchesTheGeneralParse()
{
    // Decimal texts of every length up to past the short path's limit, against from_chars.
    QRandomGenerator random(7);
    // The fixed seed gives the same 5000 texts in every run, so a failure can be repeated.
    for (int i = 0; i < 5000; ++i) {
        // bounded(18) gives 0 to 17, hence 1 to 18 digits. Leading zeros are possible.
        const int digits = 1 + int(random.bounded(18));
        QByteArray text;
        for (int d = 0; d < digits; ++d)
            text += char('0' + random.bounded(10));
        // Three texts in four get a point. It may land anywhere from before the first digit to
        // after the last, so forms such as ".52" and "52." occur too.
        if (random.bounded(4) != 0)
            text.insert(int(random.bounded(digits + 1)), '.');
        double seconds = 0;
        std::from_chars(text.constData(), text.constData() + text.size(), seconds);
        // The expected value repeats the rule in its plain form: positive, rounded, and 0 when out
        // of range. The limit of 9.2e18 lies just under the qint64 maximum, which keeps the cast
        // defined. Eighteen nines give about 1e21 ms and so expect 0.
        const qint64 expected = seconds > 0 && seconds * 1000.0 < 9.2e18 ? qint64(std::round(seconds * 1000.0)) : 0;
        const auto metadata = R"({"format":{"duration":")" + text + R"("}})";
        QCOMPARE(ServerMediaItem::fromJson(object(R"({"metadata":)" + metadata + "}")).duration.count(), expected);
    }
}

void TestRecords::originalFilenameDisplay_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("shown");
    QTest::newRow("has extension") << "clip.mp4" << "media/abc.mov" << "clip.mp4";
    QTest::newRow("from key") << "clip" << "media/abc.mp4" << "clip.mp4";
    // Nothing follows the dot, so the name counts as having no extension. The key's extension is
    // appended to the full name with its own dot, which gives two in a row. The blank in the next
    // row is treated the same way.
    QTest::newRow("ends in dot") << "clip." << "media/abc.mp4" << "clip..mp4";
    QTest::newRow("blank extension") << "clip. " << "media/abc.mp4" << "clip. .mp4";
    // When the key has no extension to lend, the name is shown as it is.
    QTest::newRow("key without dot") << "clip" << "media/abc" << "clip";
}

void TestRecords::originalFilenameDisplay()
{
    QFETCH(QString, name);
    QFETCH(QString, key);
    QFETCH(QString, shown);
    // Filled in directly, without JSON, since the result is worked out from the stored name and
    // key when asked for.
    ServerMediaItem item;
    item.originalFilename = name;
    item.s3Key = key;
    QCOMPARE(item.originalFilenameDisplay(), shown);
}

// A missing upload date is replaced by the local time of the read, so there is no fixed value to
// compare with, only two clock readings around it. Both are milliseconds times 1000, to match the
// unit of microsecondsSinceEpoch().
void TestRecords::missingUploadDateIsParseTime()
{
    const qint64 before = QDateTime::currentMSecsSinceEpoch() * 1000;
    const DateTime uploaded = ServerMediaItem::fromJson(object("{}")).uploadDate;
    QVERIFY(!uploaded.isUtc());
    QVERIFY(uploaded.microsecondsSinceEpoch() >= before);
    QVERIFY(uploaded.microsecondsSinceEpoch() <= QDateTime::currentMSecsSinceEpoch() * 1000);
}

void TestRecords::commentToJsonKeepsZoneAndMicroseconds()
{
    // The offset +00:00 is written back as Z, the six decimals survive, and whole seconds get
    // three. Missing text becomes "" but missing optional values become null, and the unknown "x"
    // is dropped. Comparing the dumped text also fixes the key order.
    const auto utc = ServerMediaCommentItem::fromJson(object(
        R"({"id":"c1","creation_date":"2024-05-06T07:08:09.123456+00:00","update_date":"2024-05-06T07:08:10Z","parent":"c0","x":1})"));
    QCOMPARE(QString::fromStdString(utc.toJson().dump()),
             QStringLiteral(R"({"id":"c1","for_server_media":"","created_by":"","creation_date":"2024-05-06T07:08:09.123456Z",)"
                            R"("update_date":"2024-05-06T07:08:10.000Z","content":"","parent":"c0","is_deleted":false,)"
                            R"("deleted_by":null,"deleted_at":null})"));
    // A date without a zone stays without one: no Z is added on writing, and the missing seconds
    // are filled with zeros.
    const auto local = ServerMediaCommentItem::fromJson(object(R"({"creation_date":"2024-05-06 07:08","is_deleted":true})"));
    const auto json = local.toJson();
    QCOMPARE(json["creation_date"].get<std::string>(), std::string("2024-05-06T07:08:00.000"));
    QCOMPARE(json["is_deleted"].get<bool>(), true);
    QVERIFY(json["parent"].is_null());
}

void TestRecords::messagesRetainedOrDefaulted()
{
    QCOMPARE(UpdateServerAccentColourResponse::fromJson(object(R"({"message":"Saved"})")).message, QStringLiteral("Saved"));
    // A missing message reads as empty text here, while other replies, such as the kick, refuse to
    // read without one.
    QCOMPARE(DeleteServerMediaResponse::fromJson(object("{}")).message, QString());
    QCOMPARE(DeleteUserProfilePictureResponse::fromJson(object(R"({"message":"Gone"})")).message, QStringLiteral("Gone"));
    // The count was not sent and falls back to 0.
    QCOMPARE(GetServerBansResponse::fromJson(object(R"({"message":"ok","data":{"banned_users":[]}})")).data->count, 0);
    // The expiry is kept as the text received: the +01:00 is not converted to UTC, unlike the
    // dates that are parsed.
    QCOMPARE(GetCloudfrontSignedCookieResponse::fromJson(object(R"({"message":"ok","exp":"2030-01-01T00:00:00+01:00"})")).exp,
             QStringLiteral("2030-01-01T00:00:00+01:00"));
}

// The form fields stay in the order of the reply. Here "z" comes before "a", so a sorted container
// would be noticed. They are held as a list of pairs for that reason, and the upload form in
// tst_endpoint_catalogue.cpp writes them out in this order.
void TestRecords::presignedFieldsKeepOrder()
{
    const auto reply = UploadUserProfilePictureResponse::fromJson(object(
        R"({"message":"ok","media_id":"m","presigned_s3_url_data":{"url":"https://up","fields":{"z":"1","a":"2","Content-Type":"image/png"}}})"));
    QCOMPARE(reply.mediaId, QStringLiteral("m"));
    // Spelt out as a named list of the member's own type, because QCOMPARE needs both sides to
    // match and a braced list with commas would break the macro's arguments.
    const QList<QPair<QString, QString>> fields{{"z", "1"}, {"a", "2"}, {"Content-Type", "image/png"}};
    QCOMPARE(reply.presignedS3UrlData.fields, fields);
}

// No display is needed for parsing, so a QCoreApplication is enough.
QTEST_GUILESS_MAIN(TestRecords)
#include "tst_records.moc"
