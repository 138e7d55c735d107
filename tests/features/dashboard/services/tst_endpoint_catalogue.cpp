/*
 * Walks the dashboard API from first sign-in to server deletion and checks each call on both
 * sides: the request as the service logged it and the reply as the client parsed it. It is one
 * long test because ids, tokens, the invite code and the uploaded image from early steps feed the
 * later ones. API traffic goes through call(), while store() and cdnGet() talk to object storage
 * and the CDN over a separate plain HttpClient. Who is acting is shared state: the access token in
 * SecureStorage, which actAs() overwrites. A mismatch in call() is recorded and then thrown as
 * StepFailed, which the test slot catches.
 */
#include <QBuffer>
#include <QImage>
#include <QTest>
#include <QUuid>

#include "features/auth/services/account_services.h"
#include "features/dashboard/services/cloudfront/signed_cookie_services.h"
#include "features/dashboard/services/dashboard/dashboard_services.h"
#include "features/dashboard/services/media/media_services.h"
#include "features/dashboard/services/members/member_services.h"
#include "features/dashboard/services/servers/server_services.h"
#include "features/dashboard/services/uploads/upload_services.h"
#include "features/dashboard/services/users/user_services.h"
#include "features/dashboard/widgets/server_content/media/maximized/services/comments/comment_services.h"
#include "shared/services/api_client.h"
#include "shared/services/api_request_service.h"
#include "shared/services/http/http_client.h"
#include "shared/services/http/http_interceptor.h"
#include "shared/services/secure_storage.h"
#include "support/await_task.h"
#include "support/service_fixture.h"

namespace {

// Thrown after a recorded failure to end the walk; the test slot catches it.
struct StepFailed
{
};

// Keeps the Set-Cookie values of every reply, to compare with what the jar hands out.
class SetCookieRecorder : public HttpInterceptor
{
public:
    // Only the part before the first ';' is kept, so attributes such as Path or HttpOnly drop out.
    // For "CloudFront-Policy=abc; Path=/" the pair is "CloudFront-Policy=abc", the '=' is at index
    // 17, and the map gets "CloudFront-Policy" with "abc".
    QCoro::Task<void> onResponse(const HttpRequest &, HttpResponse &response) override
    {
        for (const QByteArray &value : HttpHeaderList::values(response.headers, "set-cookie")) {
            const QByteArray pair = value.left(value.indexOf(';'));
            const qsizetype equals = pair.indexOf('=');
            values.insert(QString::fromLatin1(pair.left(equals)), QString::fromLatin1(pair.mid(equals + 1)));
        }
        co_return;
    }
    // Values pile up over replies, and a name set twice keeps its last value. A step that counts
    // cookies therefore has to clear the map first.
    QMap<QString, QString> values;
};

// Encodes a real picture in memory. The same bytes are announced, stored and later compared with
// the service's size figures, so the walk creates them once and reuses them.
QByteArray pngBytes()
{
    QImage image(32, 24, QImage::Format_RGB32);
    image.fill(QColor(200, 90, 40));
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

} // namespace

// Walks every "/secure" endpoint through the client's request classes, in the order a user
// would reach them, and checks what went over the wire and what came back.
class TestEndpointCatalogue : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void everyEndpointSendsWhatTheCatalogueSays();

private:
    // Separate from the slot so that the slot can wrap the whole walk in one try block.
    void walkEveryEndpoint();
    // Creates the account, logs it in and leaves it as the acting user; returns the user id.
    QString signIn(const QString &name);
    void actAs(const QString &token);
    // Runs one call and checks that exactly this request reached the service.
    template <typename T>
    T call(QCoro::Task<ApiResponse<T>> task, const QByteArray &method, const QString &target,
           const std::optional<QByteArray> &body = std::nullopt);
    // Sends the file to object storage with the pre-signed form; returns the status.
    int store(const PresignedS3UrlData &presigned, const QByteArray &contentType, const QByteArray &bytes);
    // Returns the status even when the CDN refuses, so a 403 can be compared like any other
    // result.
    int cdnGet(const QString &path, const std::optional<QString> &cookie);

    ServiceFixture m_fixture;
    // Shared with the API client, which feeds it; the test holds on to it to read and clear the
    // values between calls.
    std::shared_ptr<SetCookieRecorder> m_setCookies = std::make_shared<SetCookieRecorder>();
    // Created in initTestCase(), because its base URL comes from the started fixture.
    std::unique_ptr<HttpClient> m_plain;
};

void TestEndpointCatalogue::initTestCase()
{
    // The fixture has to start first: the service's base URL is read two statements further on,
    // and the recorder must sit on the client that is in use once the fixture runs.
    m_fixture.start();
    ApiClient::httpClient()->addInterceptor(m_setCookies);
    m_plain = std::make_unique<HttpClient>(HttpClient::Options{QUrl(m_fixture.service().baseUrl())});
}

// The last account signed in is the one that acts. After "guest" and then "owner", requests are
// the owner's until actAs() is given the guest's token again.
QString TestEndpointCatalogue::signIn(const QString &name)
{
    const QString email = name + QStringLiteral("@corvalen.test");
    const QString userId = m_fixture.service().addUser(email, name, QStringLiteral("correct horse"));
    LogInService logIn;
    const auto response = awaitTask(logIn.logIn(email, QStringLiteral("correct horse")));
    actAs(response.data.data->accessToken);
    return userId;
}

// Replaces the stored token and nothing else. The other account is not logged out, so the walk can
// switch back and forth between two saved tokens.
void TestEndpointCatalogue::actAs(const QString &token)
{
    awaitTask(SecureStorage::instance().write(QStringLiteral("access_token"), token));
}

// T is deduced from the task, so a caller names only the service class and gets its parsed reply
// back. Leaving out the body argument is itself an expectation: the request must then carry none.
template <typename T>
T TestEndpointCatalogue::call(QCoro::Task<ApiResponse<T>> task, const QByteArray &method, const QString &target,
                              const std::optional<QByteArray> &body)
{
    // Failures are all reported from the one source line inside fail, so the text has to say which
    // endpoint was being called.
    const QString where = QString::fromUtf8(method) + QLatin1Char(' ') + target + QStringLiteral(": ");
    // Stops the walk at the first mismatch: later steps build on this one.
    auto fail = [&](const QString &what) {
        // QFAIL would not do here: it returns after recording, but only from this lambda, and
        // call() would carry on with a bad request. Recording first and throwing afterwards leaves
        // call() and the walk at once.
        QTest::qFail(qPrintable(where + what), __FILE__, __LINE__);
        throw StepFailed{};
    };
    // Emptied for each call, so that the count below speaks of this task alone.
    auto &log = m_fixture.service().requestLog();
    log.clear();
    ApiResponse<T> response;
    try {
        // A std::exception from the task, whether from transport or from reading the reply,
        // becomes a failure that names the endpoint. StepFailed does not derive from
        // std::exception, so handlers like this one let it pass.
        response = awaitTask(std::move(task));
    } catch (const std::exception &error) {
        fail(QString::fromUtf8(error.what()));
    }
    // Zero would mean that the client never reached the service, two that it sent something extra,
    // such as a repeat. Either is a failure even when the parsed reply looks right.
    if (log.entries().size() != 1)
        fail(QStringLiteral("%1 requests").arg(log.entries().size()));
    const LoggedRequest &sent = log.entries().constFirst();
    // The target is compared as raw text with its query string, for instance
    // "/dashboard?tab=server-image" at the end, so a different escaping or parameter order shows
    // up too.
    if (sent.method != method || sent.target != target.toUtf8())
        fail(QStringLiteral("sent ") + QString::fromUtf8(sent.method + ' ' + sent.target));
    // "No body" means nothing at all: not even an empty JSON text.
    const bool hasBody = !sent.body.isEmpty() || sent.header("content-length").toLongLong() > 0;
    // An expected body is compared byte for byte, so key order and spacing count:
    // {"identifier":…,"username":…} does not pass for {"username":…,"identifier":…}.
    if (body ? sent.body != *body : hasBody)
        fail(QStringLiteral("body \"") + QString::fromUtf8(sent.body) + QLatin1Char('"'));
    return std::move(response.data);
}

// Builds the multipart/form-data body by hand. A field "key" with value "k" becomes the boundary
// line, a Content-Disposition line with name="key", an empty line and then "k", each ended by CRLF
// as the format demands.
int TestEndpointCatalogue::store(const PresignedS3UrlData &presigned, const QByteArray &contentType, const QByteArray &bytes)
{
    // A fresh UUID makes it practically impossible for the boundary to occur inside the binary
    // file data, where it would end the part early.
    const QByteArray boundary = "catalogue-" + QUuid::createUuid().toByteArray(QUuid::Id128);
    QByteArray form;
    auto part = [&](const QByteArray &disposition, const QByteArray &value) {
        form += "--" + boundary + "\r\nContent-Disposition: form-data; " + disposition + "\r\n\r\n" + value + "\r\n";
    };
    // The signed fields go in first and in the order received. The file must be the last part,
    // because S3 form uploads ignore fields that follow it.
    for (const auto &[name, value] : presigned.fields)
        part("name=\"" + name.toUtf8() + '"', value.toUtf8());
    part("name=\"Content-Type\"", contentType);
    part("name=\"file\"; filename=\"upload.bin\"", bytes);
    // The two extra dashes after the boundary close the form; without them the body counts as
    // unfinished.
    form += "--" + boundary + "--\r\n";
    HttpRequest request{"POST", presigned.url, {{"content-type", "multipart/form-data; boundary=" + boundary}}, form, {}};
    return awaitTask(m_plain->send(std::move(request))).statusCode;
}

// The path is resolved against the plain client's base URL. Without a cookie no header is added at
// all, which is what the anonymous check needs.
int TestEndpointCatalogue::cdnGet(const QString &path, const std::optional<QString> &cookie)
{
    HttpRequest request{"GET", path, {}, std::nullopt, {}};
    if (cookie)
        request.headers.append({"cookie", cookie->toUtf8()});
    try {
        return awaitTask(m_plain->send(std::move(request))).statusCode;
    } catch (const HttpError &error) {
        // send() reports a refused request by throwing. Here that is an expected outcome, so the
        // status is taken out of the exception.
        return error.statusCode();
    }
}

void TestEndpointCatalogue::everyEndpointSendsWhatTheCatalogueSays()
{
    // Nothing is lost by swallowing StepFailed, since its failure is already recorded. QVERIFY and
    // QCOMPARE inside the walk normally end just that function by returning, so code placed after
    // this call would still run when one of them had failed.
    try {
        walkEveryEndpoint();
    } catch (const StepFailed &) {
    }
}

void TestEndpointCatalogue::walkEveryEndpoint()
{
    // One request service serves every call below. The service objects are temporaries that live
    // to the end of the full call() expression, so each outlasts the task it started.
    const ApiRequestService api;
    // The guest signs in first so that the owner is the acting user when the server is created.
    // Both tokens are read back from SecureStorage for the later switches.
    const QString guestId = signIn(QStringLiteral("guest"));
    const QString guest = *awaitTask(SecureStorage::instance().read(QStringLiteral("access_token")));
    const QString ownerId = signIn(QStringLiteral("owner"));
    const QString owner = *awaitTask(SecureStorage::instance().read(QStringLiteral("access_token")));

    // Servers and the invite code, as the owner.
    call(CreateServerService(api).request(QStringLiteral("Catalogue Club")), "POST", QStringLiteral("/secure/servers"),
         R"({"server_name":"Catalogue Club"})");
    const auto servers = call(GetServersService(api).request(), "GET", QStringLiteral("/secure/servers"));
    // Exactly one server also proves that the owner's list was empty before the creation.
    QVERIFY(servers.data && servers.data->size() == 1);
    const Server server = servers.data->first();
    QCOMPARE(server.serverName, QStringLiteral("Catalogue Club"));
    // Creating a server makes its creator the sole admin.
    QCOMPARE(server.admins, QStringList{ownerId});
    // The map is set only if every server in the reply carries media ids, even empty ones;
    // tst_records.cpp covers that rule.
    QVERIFY(servers.mediaIds.has_value());
    const QString s = server.id;
    // Prefix of nearly every target below.
    const QString sp = QStringLiteral("/secure/servers/") + s;

    const auto info = call(GetServerInfoService(api).request(s), "GET", sp);
    QVERIFY(info.data);
    QCOMPARE(info.data->serverName, QStringLiteral("Catalogue Club"));
    // White is the colour of a new server. It is sent explicitly: this reply cannot be read
    // without "accent_colour", whereas the server list falls back to the same value.
    QCOMPARE(info.data->accentColour, QStringLiteral("#FFFFFF"));

    const auto invite = call(GetInviteCodeService(api).request(s), "GET", sp + QStringLiteral("/invite_code"));
    QVERIFY(invite.data && !invite.data->inviteCode.isEmpty());
    // The first code was never regenerated, so the date is absent here and present after the PUT.
    QVERIFY(!invite.data->lastRegeneratedAt);
    const auto regenerated = call(UpdateInviteCodeService(api).request(s), "PUT", sp + QStringLiteral("/invite_code"));
    QVERIFY(regenerated.data && regenerated.data->inviteCode != invite.data->inviteCode);
    QVERIFY(regenerated.data->lastRegeneratedAt);
    QVERIFY(regenerated.data->lastRegeneratedBy);
    QCOMPARE(regenerated.data->lastRegeneratedBy->username, QStringLiteral("owner"));
    // The walk's later joins use this regenerated code.
    const QString code = regenerated.data->inviteCode;

    // The guest joins; the owner promotes and demotes them.
    actAs(guest);
    call(JoinServerService(api).request(code), "POST", QStringLiteral("/secure/servers/join/") + code);
    actAs(owner);
    const auto members = call(GetServerMembersService(api).request(s), "GET", sp + QStringLiteral("/members"));
    QVERIFY(members.data);
    // The owner and the guest who has just joined.
    QCOMPARE(members.data->count, 2);
    // Searched by name, so the test does not depend on the order of the list. The check against
    // cend() has to come before joined is dereferenced.
    const auto joined = std::find_if(members.data->members.cbegin(), members.data->members.cend(),
                                     [](const ServerMember &member) { return member.username == QLatin1String("guest"); });
    QVERIFY(joined != members.data->members.cend());
    QCOMPARE(joined->memberId, guestId);
    QVERIFY(!joined->isAdmin);
    // Both arguments are QStrings, so swapping them would still compile. The exact target is what
    // proves that the member id and the server id end up in the right places.
    const auto promoted = call(PromoteMemberService(api).request(guestId, s), "POST", sp + QStringLiteral("/admins/") + guestId);
    QVERIFY(!promoted.message.isEmpty());
    // Demotion does not end the membership: the guest goes on to like, view and comment without
    // joining again.
    call(DemoteAdminService(api).request(guestId, s), "DELETE", sp + QStringLiteral("/admins/") + guestId);

    // An upload: reserve, store with the pre-signed form, verify; a second one is cancelled.
    const QByteArray png = pngBytes();
    // The empty description is sent as "description":"" because a value was passed. The audio
    // upload further down passes neither title nor description, and its body leaves both keys out.
    const auto reserved = call(UploadServerMediaService(api).request(QStringLiteral("image/png"), png.size(), QStringLiteral("server-image"),
                                                                     QStringLiteral("sunset.png"), s, QStringLiteral("Sunset"), QString()),
                               "POST", sp + QStringLiteral("/media"),
                               R"({"title":"Sunset","description":"","media_context":"server-image","content_type":"image/png",)"
                               R"("original_filename":"sunset.png","file_size":)" + QByteArray::number(png.size()) + "}");
    QVERIFY(!reserved.mediaId.isEmpty());
    QCOMPARE(reserved.presignedS3UrlData.url, m_fixture.service().state().storageUrl());
    QVERIFY(!reserved.presignedS3UrlData.fields.isEmpty());
    const int stored = store(reserved.presignedS3UrlData, "image/png", png);
    // S3 answers a form upload with 204 by default and with 201 when the form asks for it, so both
    // count as stored.
    QVERIFY2(stored == 201 || stored == 204, qPrintable(QString::number(stored)));
    const QString m = reserved.mediaId;
    const QString mp = sp + QStringLiteral("/media/") + m;
    call(VerifyServerMediaUploadService(api).request(m, s), "POST", mp + QStringLiteral("/verify-upload"));

    // Only 4096 bytes are announced and none are sent. Cancelling has to release the reservation,
    // which the reserved count of 0 in the storage figures confirms.
    const auto pending = call(UploadServerMediaService(api).request(QStringLiteral("audio/wav"), 4096, QStringLiteral("server-audio"),
                                                                    QStringLiteral("hum.wav"), s),
                              "POST", sp + QStringLiteral("/media"),
                              R"({"media_context":"server-audio","content_type":"audio/wav","original_filename":"hum.wav","file_size":4096})");
    call(CancelServerMediaUploadService(api).request(pending.mediaId, s), "POST",
         sp + QStringLiteral("/media/") + pending.mediaId + QStringLiteral("/cancel-upload"));

    const auto storage = call(GetServerStorageService(api).request(s), "GET", sp + QStringLiteral("/storage"));
    QVERIFY(storage.storageData);
    // One image with exactly the PNG's size: the verified upload is counted and the cancelled one
    // is not.
    QCOMPARE(storage.storageData->imagesCount, 1);
    QCOMPARE(storage.storageData->imagesBytes, png.size());
    QCOMPARE(storage.storageData->reservedCount, 0);
    const auto dashboard = call(GetServerDashboardService(api).request(s, QStringLiteral("server-image")), "GET",
                                sp + QStringLiteral("/dashboard?tab=server-image"));
    QVERIFY(dashboard.mediaData && dashboard.membersData && dashboard.storageData);
    QCOMPARE(dashboard.mediaData->mediaContext, QStringLiteral("server-image"));
    QCOMPARE(dashboard.mediaData->media.size(), 1);
    QCOMPARE(dashboard.mediaData->media.first().id, m);
    QCOMPARE(dashboard.mediaData->media.first().title, QStringLiteral("Sunset"));
    QCOMPARE(dashboard.mediaData->media.first().description, QString());
    QCOMPARE(dashboard.membersData->count, 2);
    const auto banner = call(GetServerBannerService(api).request(s), "GET", sp + QStringLiteral("/banner"));
    // A server without a banner may be described by a missing object or by one with an empty media
    // id.
    QVERIFY(!banner.banner || banner.banner->mediaId.isEmpty());

    // The guest likes, unlikes and views the image.
    actAs(guest);
    // Liking and unliking leaves a count of 0, checked below together with the single view that is
    // recorded next.
    call(AddServerMediaLikeService(api).request(m, s), "POST", mp + QStringLiteral("/likes"));
    call(RemoveServerMediaLikeService(api).request(m, s), "DELETE", mp + QStringLiteral("/likes"));
    const auto viewed = call(RecordServerMediaViewService(api).request(m, s), "POST", mp + QStringLiteral("/views"));
    // The reply tells whether this view added to the count, and the guest's first one does.
    QCOMPARE(viewed.counted, std::optional<bool>(true));
    const auto single = call(GetSingleServerMediaService(api).request(m, s), "GET", mp);
    QVERIFY(single.media);
    QCOMPARE(single.media->id, m);
    QCOMPARE(single.media->contentType, QStringLiteral("image/png"));
    QCOMPARE(single.media->fileSizeBytes, png.size());
    QCOMPARE(single.media->originalFilename, QStringLiteral("sunset.png"));
    // The guest is asking, but the item still names the owner as its creator.
    QCOMPARE(single.media->createdBy, ownerId);
    QCOMPARE(single.media->likes.count, 0);
    QCOMPARE(single.media->views.count, 1);
    QCOMPARE(single.media->views.from, QStringList{guestId});

    // Comments: a top-level one (an empty parent id is none), a reply, an edit and a deletion.
    const QString cp = mp + QStringLiteral("/comments");
    call(CreateServerMediaCommentService(api).request(QStringLiteral("First!"), m, s, QString()), "POST", cp, R"({"content":"First!"})");
    // Not const, because the list is read again into the same variable after the reply and after
    // the deletion.
    auto comments = call(GetServerMediaCommentsService(api).request(m, s), "GET", cp);
    QCOMPARE(comments.comments.size(), 1);
    const QString parentId = comments.comments.first().id;
    QCOMPARE(comments.comments.first().content, QStringLiteral("First!"));
    QCOMPARE(comments.comments.first().forServerMedia, m);
    QCOMPARE(comments.comments.first().createdBy, guestId);
    // The parent's id goes into the path, while the body stays the same shape as for a top-level
    // comment.
    call(CreateServerMediaCommentService(api).request(QStringLiteral("Agreed"), m, s, parentId), "POST", cp + QLatin1Char('/') + parentId,
         R"({"content":"Agreed"})");
    comments = call(GetServerMediaCommentsService(api).request(m, s), "GET", cp);
    QCOMPARE(comments.comments.size(), 2);
    // With exactly two comments in the list, the one whose id is not parentId is the reply.
    const auto reply = std::find_if(comments.comments.cbegin(), comments.comments.cend(),
                                    [&](const ServerMediaCommentItem &item) { return item.id != parentId; });
    QCOMPARE(reply->parent, std::optional<QString>(parentId));
    const QString replyId = reply->id;
    // The quotes in the new text test the JSON escaping: the raw literal expects a backslash
    // before each of them on the wire.
    call(UpdateServerMediaCommentService(api).request(replyId, QStringLiteral("Agreed, \"really\""), m, s), "PUT",
         cp + QLatin1Char('/') + replyId, R"({"content":"Agreed, \"really\""})");
    call(DeleteServerMediaCommentService(api).request(parentId, m, s), "DELETE", cp + QLatin1Char('/') + parentId);
    comments = call(GetServerMediaCommentsService(api).request(m, s), "GET", cp);
    // The deleted parent may still be listed, flagged as deleted, or be gone. Whatever else is
    // listed must be the edited reply, untouched by the deletion of its parent.
    for (const ServerMediaCommentItem &item : comments.comments) {
        if (item.id == parentId) {
            QVERIFY(item.isDeleted);
        } else {
            QCOMPARE(item.content, QStringLiteral("Agreed, \"really\""));
            QVERIFY(item.updateDate);
        }
    }

    // Ban, unban, rejoin and kick: ban takes the server first, kick the member first.
    actAs(owner);
    call(BanMemberService(api).request(s, guestId), "POST", sp + QStringLiteral("/bans/") + guestId);
    const auto bans = call(GetServerBansService(api).request(s), "GET", sp + QStringLiteral("/bans"));
    QVERIFY(bans.data);
    QCOMPARE(bans.data->count, 1);
    QCOMPARE(bans.data->bannedUsers.first().userId, guestId);
    QCOMPARE(bans.data->bannedUsers.first().userInfo.username, QStringLiteral("guest"));
    call(UnbanMemberService(api).request(s, guestId), "DELETE", sp + QStringLiteral("/bans/") + guestId);
    actAs(guest);
    // The guest joins again so that there is a member to kick.
    call(JoinServerService(api).request(code), "POST", QStringLiteral("/secure/servers/join/") + code);
    actAs(owner);
    const auto kicked = call(KickMemberService(api).request(guestId, s), "DELETE", sp + QStringLiteral("/members/") + guestId);
    QVERIFY(!kicked.message.isEmpty());

    // Rename (server first) and accent colour (colour first).
    call(UpdateServerNameService(api).request(s, QStringLiteral("Renamed Club")), "PUT", sp, R"({"server_name":"Renamed Club"})");
    const auto accent = call(UpdateServerAccentColourService(api).request(QStringLiteral("#FF8800"), s), "PUT",
                             sp + QStringLiteral("/accent"), R"({"accent_colour":"#FF8800"})");
    QVERIFY(!accent.message.isEmpty());
    // Read back, since the two update replies carry no proof that the values were stored.
    const auto renamed = call(GetServerInfoService(api).request(s), "GET", sp);
    QCOMPARE(renamed.data->serverName, QStringLiteral("Renamed Club"));
    QCOMPARE(renamed.data->accentColour, QStringLiteral("#FF8800"));

    // Signed cookies land in the jar and open the CDN for that server only.
    m_setCookies->values.clear();
    const auto serverCookie = call(GetCloudfrontSignedCookieService(api).request(s), "GET", sp + QStringLiteral("/cloudfront-signed-cookie"));
    QVERIFY(!serverCookie.exp.isEmpty());
    // Built from what the reply actually set, in the order the jar is expected to use. The
    // three-argument arg() fills all places in one pass, so a '%' followed by a digit inside a
    // value is not taken for another place.
    const QString expected = QStringLiteral("CloudFront-Policy=%1; CloudFront-Signature=%2; CloudFront-Key-Pair-Id=%3")
                                 .arg(m_setCookies->values.value(QStringLiteral("CloudFront-Policy")),
                                      m_setCookies->values.value(QStringLiteral("CloudFront-Signature")),
                                      m_setCookies->values.value(QStringLiteral("CloudFront-Key-Pair-Id")));
    QCOMPARE(m_setCookies->values.size(), 3);
    const auto serverHeader = awaitTask(ApiClient::getCloudfrontCookiesHeader(s));
    QCOMPARE(serverHeader, std::optional<QString>(expected));
    // The key has no leading slash, so one is added to form the CDN path.
    const QString mediaPath = QLatin1Char('/') + single.media->s3Key;
    // The same path is fetched with and without the header, which shows that the cookies are what
    // opens it.
    QCOMPARE(cdnGet(mediaPath, serverHeader), 200);
    QCOMPARE(cdnGet(mediaPath, std::nullopt), 403);
    // The jar keeps cookies per server, so an id that was never given cookies yields nothing
    // instead of this server's header.
    QCOMPARE(awaitTask(ApiClient::getCloudfrontCookiesHeader(QStringLiteral("another-server"))), std::nullopt);

    // Cleared again, or the server's three values would hide a cookie missing from the assets
    // reply.
    m_setCookies->values.clear();
    const auto assetsCookie = call(GetAssetsCloudfrontSignedCookieService(api).request(), "GET",
                                   QStringLiteral("/secure/assets/cloudfront-signed-cookie"));
    QVERIFY(!assetsCookie.exp.isEmpty());
    QCOMPARE(m_setCookies->values.size(), 3);
    const auto assetsHeader = awaitTask(ApiClient::getCloudfrontAssetsCookiesHeader());
    QCOMPARE(assetsHeader, std::optional<QString>(QStringLiteral("CloudFront-Policy=%1; CloudFront-Signature=%2; CloudFront-Key-Pair-Id=%3")
                                                      .arg(m_setCookies->values.value(QStringLiteral("CloudFront-Policy")),
                                                           m_setCookies->values.value(QStringLiteral("CloudFront-Signature")),
                                                           m_setCookies->values.value(QStringLiteral("CloudFront-Key-Pair-Id")))));
    // The server's cookies are still the ones it was given.
    QCOMPARE(awaitTask(ApiClient::getCloudfrontCookiesHeader(s)), std::optional<QString>(expected));

    // The own user: read, change (identifier first, "username" first in the body), nothing to change.
    const auto me = call(GetUserInfoService(api).request(), "GET", QStringLiteral("/secure/users/me"));
    QCOMPARE(me.data.id, ownerId);
    QCOMPARE(me.data.email, QStringLiteral("owner@corvalen.test"));
    QCOMPARE(me.data.username, QStringLiteral("owner"));
    // Only the verified image counts; the profile picture has not been uploaded yet.
    QCOMPARE(me.data.imagesUploaded, 1);
    QVERIFY(!me.data.usernameUpdatedAt);
    const auto changed = call(UpdateUserInfoService(api).request(QStringLiteral("OWN1"), QStringLiteral("club_owner")), "PATCH",
                              QStringLiteral("/secure/users/me"), R"({"username":"club_owner","identifier":"OWN1"})");
    QVERIFY(!changed.message.isEmpty());
    QVERIFY2(!changed.error, qPrintable(changed.error.value_or(QString())));
    // With nothing to change the PATCH still goes out, and its body is an empty object, not an
    // empty body.
    call(UpdateUserInfoService(api).request(std::nullopt, std::nullopt), "PATCH", QStringLiteral("/secure/users/me"), "{}");
    const auto meAfter = call(GetUserInfoService(api).request(), "GET", QStringLiteral("/secure/users/me"));
    QCOMPARE(meAfter.data.username, QStringLiteral("club_owner"));
    QCOMPARE(meAfter.data.identifier, QStringLiteral("OWN1"));
    QVERIFY(meAfter.data.usernameUpdatedAt && meAfter.data.identifierUpdatedAt);

    // Profile picture: reserve, store, verify, delete.
    const auto picture = call(UploadUserProfilePictureService(api).request(QStringLiteral("image/png"), png.size(), QStringLiteral("me.png")),
                              "POST", QStringLiteral("/secure/users/me/profile-picture"),
                              R"({"content_type":"image/png","original_filename":"me.png","file_size":)" + QByteArray::number(png.size()) + "}");
    // Uses the same PNG as the server image, so the announced size matches again.
    const int pictureStored = store(picture.presignedS3UrlData, "image/png", png);
    QVERIFY2(pictureStored == 201 || pictureStored == 204, qPrintable(QString::number(pictureStored)));
    call(VerifyUserProfilePictureUploadService(api).request(picture.mediaId), "POST",
         QStringLiteral("/secure/users/me/profile-picture/") + picture.mediaId + QStringLiteral("/verify-upload"));
    const auto withPicture = call(GetUserInfoService(api).request(), "GET", QStringLiteral("/secure/users/me"));
    // The thumbnail key is checked only after the upload has been verified.
    QVERIFY(withPicture.data.profilePictureThumbnailS3Key);
    const auto pictureDeleted = call(DeleteUserProfilePictureService(api).request(), "DELETE", QStringLiteral("/secure/users/me/profile-picture"));
    QVERIFY(!pictureDeleted.message.isEmpty());

    // Delete the media, the guest leaves, the owner deletes the server.
    const auto mediaDeleted = call(DeleteServerMediaService(api).request(m, s), "DELETE", mp);
    QVERIFY(!mediaDeleted.message.isEmpty());
    actAs(guest);
    // The kick ended the guest's membership, so they join once more before leaving. Leaving names
    // no user id: "me" stands for the token's owner.
    call(JoinServerService(api).request(code), "POST", QStringLiteral("/secure/servers/join/") + code);
    call(LeaveServerService(api).request(s), "DELETE", sp + QStringLiteral("/members/me"));
    actAs(owner);
    call(DeleteServerService(api).request(s), "DELETE", sp);
    // With no server left the reply still carries a list, present but empty.
    const auto none = call(GetServersService(api).request(), "GET", QStringLiteral("/secure/servers"));
    QVERIFY(none.data && none.data->isEmpty());
}

// Runs on a QCoreApplication: the tasks need an event loop but no display. The .moc include is
// needed because the Q_OBJECT class is defined in a .cpp file.
QTEST_GUILESS_MAIN(TestEndpointCatalogue)
#include "tst_endpoint_catalogue.moc"
