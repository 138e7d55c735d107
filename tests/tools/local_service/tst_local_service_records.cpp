/*
 * Starts a local service once, logs two demo accounts in and walks its HTTP API in one long test.
 * Requests go out through as(), and parsed() turns most replies into client records, while a few
 * are read as raw JSON for an id that a later path needs. State builds up in the service as the
 * test runs, so later steps rest on earlier ones: a comment must exist before it can be answered,
 * and bytes are stored before an upload is verified. The first failed check or thrown exception
 * ends the test.
 */
#include "local_service.h"
#include "service_client.h"

#include "features/dashboard/services/cloudfront/signed_cookie_responses.h"
#include "features/dashboard/services/dashboard/server_dashboard_records.h"
#include "features/dashboard/services/media/media_responses.h"
#include "features/dashboard/services/members/member_responses.h"
#include "features/dashboard/services/members/server_member.h"
#include "features/dashboard/services/servers/server_responses.h"
#include "features/dashboard/services/uploads/upload_responses.h"
#include "features/dashboard/services/users/user_info.h"
#include "features/dashboard/widgets/server_content/media/maximized/services/comments/comment_responses.h"
#include "shared/services/json/json_value.h"

#include <QBuffer>

#include <algorithm>
#include <QImage>
#include <QTemporaryDir>
#include <QTest>

// Every reply of the 39 secure endpoints, read by the client's own response records: the
// service's wire format and the records' reading rules must agree.
class TestLocalServiceRecords : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void everyReplyParses();

private:
    // Record needs a static fromJson taking a JSON object. A status other than the expected one is
    // only logged, and reading goes on, so a wrong status fails the test only through what the
    // record then holds or throws. A body that is no JSON object throws, which everyReplyParses
    // turns into a failure.
    template <typename Record>
    Record parsed(const Reply &reply, int status = 200)
    {
        if (reply.status != status)
            qWarning() << "unexpected status" << reply.status << reply.body;
        const auto object = JsonDocument::parse(reply.body).toObject();
        if (!object)
            throw std::runtime_error("reply is not a JSON object");
        return Record::fromJson(*object);
    }
    // The token is the whole value of the Authorization header, with no scheme word in front of
    // it. Passing a different token is all it takes to act as the other account.
    Reply as(const QByteArray &token, const QByteArray &method, const QString &path, const QByteArray &body = {})
    {
        return m_client->call(method, m_service.baseUrl() + path, body, {{"Authorization", token}});
    }
    QByteArray logIn(const QString &email);
    int store(const PresignedS3UrlData &presigned, const QByteArray &contentType, const QByteArray &bytes);

    // Members are destroyed in reverse order, so the client goes first, then the service, and the
    // cache directory is removed only when the service that was given its path is gone.
    QTemporaryDir m_cache;
    LocalService m_service;
    std::unique_ptr<Client> m_client;
};

// Qt Test runs this slot once before the test functions, so they share one service and whatever
// state they leave in it.
void TestLocalServiceRecords::initTestCase()
{
    // An empty directory as PATH means that a program looked up by its bare name is not found
    // while the service starts.
    QTemporaryDir emptyPath;
    const QByteArray path = qgetenv("PATH");
    qputenv("PATH", emptyPath.path().toLocal8Bit());  // pictures only: no ffmpeg run in tests
    const bool started = m_service.start(LocalService::Options{0, true, m_cache.path()});
    // PATH is put back before the result is checked, because a failing QVERIFY returns from the
    // function at once and would leave the changed value in the process.
    qputenv("PATH", path);
    QVERIFY(started);
    // The client is built from the service's own CA certificate, so it can only be made once the
    // service has started.
    m_client = std::make_unique<Client>(m_service.caCertificatePem());
}

QByteArray TestLocalServiceRecords::logIn(const QString &email)
{
    const Reply reply = m_client->call("POST", m_service.baseUrl() + QStringLiteral("/user/log-in"),
                                       QByteArray::fromStdString(Json{{"email", email.toStdString()}, {"password", "corvalen-demo"}}.dump()));
    return text(reply.json()["data"]["access_token"]).toLatin1();
}

// Uploads the way a browser form does to presigned S3 storage: the presigned fields first, then
// the content type, then the file. Returns the HTTP status, which callers compare with 204.
int TestLocalServiceRecords::store(const PresignedS3UrlData &presigned, const QByteArray &contentType, const QByteArray &bytes)
{
    auto *form = new QHttpMultiPart(QHttpMultiPart::FormDataType);
    auto field = [form](const QByteArray &name, const QByteArray &value) {
        QHttpPart part;
        part.setHeader(QNetworkRequest::ContentDispositionHeader, "form-data; name=\"" + name + "\"");
        part.setBody(value);
        form->append(part);
    };
    // The presigned fields go in unchanged and ahead of the file, since S3 form uploads ignore
    // fields that follow the file part.
    for (const auto &[key, value] : presigned.fields)
        field(key.toUtf8(), value.toUtf8());
    field("Content-Type", contentType);
    QHttpPart file;
    file.setHeader(QNetworkRequest::ContentDispositionHeader, "form-data; name=\"file\"; filename=\"picture.png\"");
    file.setBody(bytes);
    form->append(file);
    return m_client->post(presigned.url, form).status;
}

void TestLocalServiceRecords::everyReplyParses()
{
    const QByteArray demo = logIn(QStringLiteral("demo@corvalen.test"));
    const QByteArray mira = logIn(QStringLiteral("mira@corvalen.test"));
    // Both parsed() and the raw JSON reads may throw, and the handler at the end reports the
    // message as an ordinary test failure.
    try {
        const auto servers = parsed<GetServersResponse>(as(demo, "GET", QStringLiteral("/secure/servers")));
        // Servers are picked by their place in this list further down (0, 2 and 5), so the size
        // check also guards those at() calls. A change in the order of the demo data breaks the
        // test.
        QVERIFY(servers.data && servers.data->size() == 7);
        QVERIFY(servers.mediaIds.has_value());
        const Server film = servers.data->at(0);
        const Server pixel = servers.data->at(2);
        const QString s = QStringLiteral("/secure/servers/") + film.id;
        QVERIFY(film.bannerUrl && film.bannerUrl->startsWith(QStringLiteral("https://localhost:")));

        QVERIFY(parsed<GetServerInfoResponse>(as(demo, "GET", s)).data.has_value());
        QVERIFY(parsed<GetServerBannerResponse>(as(demo, "GET", s + QStringLiteral("/banner"))).banner.has_value());
        // The same dashboard route is read once per tab, and each reply must carry the media as
        // well as the members and storage blocks.
        for (const char *tab : {"server-video", "server-image", "server-audio"}) {
            const auto dashboard = parsed<GetServerDashboardResponse>(as(demo, "GET", s + QStringLiteral("/dashboard?tab=") + QLatin1String(tab)));
            QVERIFY(dashboard.mediaData && dashboard.membersData && dashboard.storageData);
        }
        QVERIFY(parsed<GetServerMembersResponse>(as(demo, "GET", s + QStringLiteral("/members"))).data->members.size() == 3);
        QVERIFY(parsed<GetServerStorageResponse>(as(demo, "GET", s + QStringLiteral("/storage"))).storageData.has_value());
        QVERIFY(parsed<GetInviteCodeResponse>(as(demo, "GET", s + QStringLiteral("/invite_code"))).data.has_value());
        const auto bans = parsed<GetServerBansResponse>(as(demo, "GET", QStringLiteral("/secure/servers/%1/bans").arg(pixel.id)));
        QCOMPARE(bans.data->bannedUsers.size(), 1);
        // The crowd: 300 members, a dozen admins with demo among them, three bans.
        const Server town = servers.data->at(5);
        QCOMPARE(town.serverName, QStringLiteral("Town Square"));
        const QString t = QStringLiteral("/secure/servers/") + town.id;
        const auto crowd = parsed<GetServerMembersResponse>(as(demo, "GET", t + QStringLiteral("/members")));
        QCOMPARE(crowd.data->members.size(), 300);
        QCOMPARE(std::count_if(crowd.data->members.cbegin(), crowd.data->members.cend(), [](const ServerMember &m) { return m.isAdmin; }), 12);
        QCOMPARE(parsed<GetServerBansResponse>(as(demo, "GET", t + QStringLiteral("/bans"))).data->bannedUsers.size(), 3);
        const auto demoMember = std::find_if(crowd.data->members.cbegin(), crowd.data->members.cend(),
                                             [](const ServerMember &m) { return m.username == QLatin1String("demo"); });
        // The end check comes first, so that a missing demo member fails the test instead of
        // dereferencing the end iterator. The lookup by username also has to run before the rename
        // to demo.two below.
        QVERIFY(demoMember != crowd.data->members.cend() && demoMember->isAdmin && demoMember->memberId != town.creator);
        parsed<GetAssetsCloudfrontSignedCookieResponse>(as(demo, "GET", QStringLiteral("/secure/assets/cloudfront-signed-cookie")));
        parsed<GetCloudfrontSignedCookieResponse>(as(demo, "GET", s + QStringLiteral("/cloudfront-signed-cookie")));

        // Media, likes, views and the comment thread of one picture.
        const QString mediaId = text(as(demo, "GET", QStringLiteral("/secure/servers")).json()["data"][0]["media_ids"]["server-image"][0]);
        // The media id was taken from the first server of the raw list, which is the same server
        // as film, so the two parts of this path belong together.
        const QString m = s + QStringLiteral("/media/") + mediaId;
        parsed<AddServerMediaLikeResponse>(as(demo, "POST", m + QStringLiteral("/likes")));
        parsed<RemoveServerMediaLikeResponse>(as(demo, "DELETE", m + QStringLiteral("/likes")));
        // Only the presence of the counted flag is checked, so a view that was not counted passes
        // too.
        QVERIFY(parsed<RecordServerMediaViewResponse>(as(mira, "POST", m + QStringLiteral("/views"))).counted.has_value());
        parsed<CreateServerMediaCommentResponse>(as(demo, "POST", m + QStringLiteral("/comments"), R"({"content":"top"})"), 201);
        // The thread is fetched to learn the id of the new comment, which the reply, the edit and
        // the deletion all need in their paths.
        auto comments = parsed<GetServerMediaCommentsResponse>(as(demo, "GET", m + QStringLiteral("/comments")));
        const QString top = comments.comments.first().id;
        parsed<CreateServerMediaCommentResponse>(as(mira, "POST", m + QStringLiteral("/comments/") + top, R"({"content":"reply"})"), 201);
        parsed<UpdateServerMediaCommentResponse>(as(demo, "PUT", m + QStringLiteral("/comments/") + top, R"({"content":"edited"})"));
        // The comment is deleted while it has a reply, to show that the thread survives it.
        parsed<DeleteServerMediaCommentResponse>(as(demo, "DELETE", m + QStringLiteral("/comments/") + top));
        comments = parsed<GetServerMediaCommentsResponse>(as(demo, "GET", m + QStringLiteral("/comments")));
        // Two entries remain, the deleted top comment and mira's reply: deletion marks the first
        // with isDeleted instead of removing it, so the reply's parent still points at an existing
        // entry. The count also relies on the picture having had no comments at the start.
        QCOMPARE(comments.comments.size(), 2);
        QVERIFY(comments.comments.first().isDeleted);
        QCOMPARE(comments.comments.last().parent, std::optional<QString>(top));
        const auto single = parsed<GetSingleServerMediaResponse>(as(demo, "GET", m));
        QVERIFY(single.media && single.media->commentList && single.media->commentList->size() == 2);

        // An upload that is verified, one that is cancelled, and a deletion.
        QImage image(40, 30, QImage::Format_RGB32);
        image.fill(Qt::cyan);
        QByteArray png;
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        image.save(&buffer, "PNG");
        // The announced file_size is the real length of the encoded PNG. The same request serves
        // both reservations below, the one that is completed and the one that is cancelled.
        const QByteArray request = QByteArray::fromStdString(Json{{"title", "t"}, {"description", ""}, {"media_context", "server-image"},
            {"content_type", "image/png"}, {"original_filename", "picture.png"}, {"file_size", qint64(png.size())}}.dump());
        const auto reserved = parsed<UploadServerMediaResponse>(as(demo, "POST", s + QStringLiteral("/media"), request));
        // The order is reserve, store, verify: the reservation yields the media id and the form
        // fields, and verification follows only after the storage has answered 204.
        QCOMPARE(store(reserved.presignedS3UrlData, "image/png", png), 204);
        parsed<VerifyServerMediaUploadResponse>(as(demo, "POST", s + QStringLiteral("/media/") + reserved.mediaId + QStringLiteral("/verify-upload")));
        // Nothing is stored for this second reservation, so the cancellation meets an upload that
        // is still pending.
        const auto cancelled = parsed<UploadServerMediaResponse>(as(demo, "POST", s + QStringLiteral("/media"), request));
        parsed<CancelServerMediaUploadResponse>(as(demo, "POST", s + QStringLiteral("/media/") + cancelled.mediaId + QStringLiteral("/cancel-upload")));
        parsed<DeleteServerMediaResponse>(as(demo, "DELETE", s + QStringLiteral("/media/") + reserved.mediaId));

        // The user's own record and profile picture.
        QCOMPARE(parsed<GetUserInfoResponse>(as(demo, "GET", QStringLiteral("/secure/users/me"))).data.username, QStringLiteral("demo"));
        // The rename must follow the check for the name demo just above. The calls after it go on
        // with the token from the first login.
        QVERIFY(!parsed<UpdateUserInfoResponse>(as(demo, "PATCH", QStringLiteral("/secure/users/me"), R"({"username":"demo.two"})")).error);
        const QByteArray picture = QByteArray::fromStdString(Json{{"content_type", "image/png"}, {"original_filename", "me.png"},
                                                                  {"file_size", qint64(png.size())}}.dump());
        const auto pictureUpload = parsed<UploadUserProfilePictureResponse>(as(demo, "POST", QStringLiteral("/secure/users/me/profile-picture"), picture));
        QCOMPARE(store(pictureUpload.presignedS3UrlData, "image/png", png), 204);
        parsed<VerifyUserProfilePictureUploadResponse>(
            as(demo, "POST", QStringLiteral("/secure/users/me/profile-picture/") + pictureUpload.mediaId + QStringLiteral("/verify-upload")));
        // The path carries no media id, unlike the one for verification, because it addresses the
        // user's current picture.
        parsed<DeleteUserProfilePictureResponse>(as(demo, "DELETE", QStringLiteral("/secure/users/me/profile-picture")));

        // Server life cycle and member actions on a fresh server.
        const auto created = parsed<CreateServerResponse>(as(demo, "POST", QStringLiteral("/secure/servers"), R"({"server_name":"Fresh One"})"), 201);
        // The new id is read from index 4 of the list, so the test relies on the fresh server
        // taking fifth place there, not the last. Should the order change, the calls below,
        // deletion included, would go to another server.
        const QString fresh = text(as(demo, "GET", QStringLiteral("/secure/servers")).json()["data"][4]["id"]);
        const QString f = QStringLiteral("/secure/servers/") + fresh;
        parsed<UpdateServerNameResponse>(as(demo, "PUT", f, R"({"server_name":"Fresh Two"})"));
        QVERIFY(!parsed<UpdateServerAccentColourResponse>(as(demo, "PUT", f + QStringLiteral("/accent"), R"({"accent_colour":"#112233"})")).message.isEmpty());
        const auto regenerated = parsed<UpdateInviteCodeResponse>(as(demo, "PUT", f + QStringLiteral("/invite_code")));
        // Mira has to join before she can be promoted, demoted and kicked. The code comes from the
        // regeneration just above and is used again after the ban is lifted.
        parsed<JoinServerResponse>(as(mira, "POST", QStringLiteral("/secure/servers/join/") + regenerated.data->inviteCode));
        const QString miraId = text(as(mira, "GET", QStringLiteral("/secure/users/me")).json()["data"]["id"]);
        parsed<PromoteMemberResponse>(as(demo, "POST", f + QStringLiteral("/admins/") + miraId));
        parsed<DemoteAdminResponse>(as(demo, "DELETE", f + QStringLiteral("/admins/") + miraId));
        parsed<KickMemberResponse>(as(demo, "DELETE", f + QStringLiteral("/members/") + miraId));
        // The ban comes after the kick, so it is asked for someone who is no longer a member. It
        // is lifted again before mira joins for the second time.
        parsed<BanMemberResponse>(as(demo, "POST", f + QStringLiteral("/bans/") + miraId));
        parsed<UnbanMemberResponse>(as(demo, "DELETE", f + QStringLiteral("/bans/") + miraId));
        parsed<JoinServerResponse>(as(mira, "POST", QStringLiteral("/secure/servers/join/") + regenerated.data->inviteCode));
        parsed<LeaveServerResponse>(as(mira, "DELETE", f + QStringLiteral("/members/me")));
        // Deleting comes last, since the calls above need the server to exist.
        parsed<DeleteServerResponse>(as(demo, "DELETE", f));
        Q_UNUSED(created);
    } catch (const std::exception &error) {
        QFAIL(error.what());
    }
}

// This main creates no GUI application, which is enough here because QImage can paint and encode
// without one.
QTEST_GUILESS_MAIN(TestLocalServiceRecords)
#include "tst_local_service_records.moc"
