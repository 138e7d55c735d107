/*
 * Runs a LocalService in the test process and calls its HTTP endpoints through a Client, comparing
 * statuses, JSON types and stored state with what is expected. initTestCase starts the service and
 * logs in an owner and a guest, whose tokens go out through as(). A test that needs a server makes
 * its own, but the service, its clock and the users are shared, so a changed setting has to be put
 * back. Media is reserved, posted to the presigned URL and then verified. Where waiting or many
 * requests would be needed, tests write into m_service.state() directly.
 */
#include "local_service.h"
#include "service_client.h"

#include <QBuffer>
#include <QFile>
#include <QImage>
#include <QLocale>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

// Walks the secure endpoints the way the client uses them, checking wire shapes and state.
class TestLocalServiceEndpoints : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test runs this slot before the others, then the rest in the order declared here. If it
    // fails, the others are not run, so they can count on a started service and valid tokens.
    void initTestCase();
    void serversMembershipAndBans();
    // Qt Test pairs a slot ending in _data with the slot of the same name and runs that one once
    // for each row, so the two names must stay in step.
    void inviteCodeCooldown_data();
    void inviteCodeCooldown();
    void memberRights_data();
    void memberRights();
    void clockOffsetAndDateHeader();
    void uploadPipelineAndQuota();
    void bannerChangesByAdminsOnly();
    void uploadedVideoIsListedWithItsDuration();
    void likesViewsAndComments();
    void userRecordAndCooldowns();

private:
    // Sends the bare token as the Authorization value, with no scheme word before it. The path is
    // glued to the base URL, so it has to begin with a slash.
    Reply as(const QByteArray &token, const QByteArray &method, const QString &path, const QByteArray &body = {})
    {
        return m_client->call(method, m_service.baseUrl() + path, body, {{"Authorization", token}});
    }
    QByteArray logIn(const QString &email);
    QString createServer(const QString &name);
    // Reserves, stores and verifies one upload; returns the media id.
    QString upload(const QString &serverId, const QString &mediaContext, const QByteArray &contentType,
                   const QByteArray &bytes, Reply *storageReply = nullptr);
    // Reserves as `token` and stores; returns the media id, or "" when the reservation was refused.
    QString reserveAndStore(const QByteArray &token, const QString &serverId, const QString &mediaContext,
                            const QByteArray &contentType, const QByteArray &bytes, Reply *reply);

    // One instance serves the whole run, so what a test leaves in its state is seen by later ones.
    // It is declared before m_client and therefore destroyed after it.
    LocalService m_service;
    std::unique_ptr<Client> m_client;
    // Access tokens as logIn returns them. The guest's id is kept beside its token because paths
    // and member lists name users by id, while requests identify the caller by token.
    QByteArray m_owner;
    QByteArray m_guest;
    QString m_guestId;
    // The cast of memberRights: name -> user id and token.
    QHash<QString, QPair<QString, QByteArray>> m_rights;
};

// Fixes the wire format of times: exactly six fractional digits and a closing Z.
// "2024-01-02T03:04:05.000000Z" matches, "2024-01-02T03:04:05Z" does not. Only the digit pattern
// is tested, not the range of month or hour.
static const QRegularExpression isoUtc(QStringLiteral("^\\d{4}-\\d\\d-\\d\\dT\\d\\d:\\d\\d:\\d\\d\\.\\d{6}Z$"));

// The value when it is a JSON integer (not 5.0), else -1.
static qint64 integer(const Json &value)
{
    // No count is negative, so -1 makes a comparison fail, even one with 0, when the field is
    // absent, a string or a floating number.
    return value.is_number_integer() ? value.get<qint64>() : -1;
}

// The type is tested first, so null gives false and text() is reached only for a string.
static bool isDate(const Json &value)
{
    return value.is_string() && isoUtc.match(text(value)).hasMatch();
}

// The steps build on each other: the service must be up before its certificate is used, and the
// users must exist before they can log in.
void TestLocalServiceEndpoints::initTestCase()
{
    QVERIFY(m_service.start());
    m_client = std::make_unique<Client>(m_service.caCertificatePem());
    QVERIFY(!m_service.addUser(QStringLiteral("owner@corvalen.test"), QStringLiteral("owner"), QStringLiteral("password1")).isEmpty());
    // The id is kept for later lookups. An empty id means that the user was not added, which is
    // what the check on the owner above relies on.
    m_guestId = m_service.addUser(QStringLiteral("guest@corvalen.test"), QStringLiteral("guest"), QStringLiteral("password1"));
    m_owner = logIn(QStringLiteral("owner@corvalen.test"));
    m_guest = logIn(QStringLiteral("guest@corvalen.test"));
}

// Works only for users added with "password1", since that password is fixed in the request. The
// token is read from data.access_token in the reply.
QByteArray TestLocalServiceEndpoints::logIn(const QString &email)
{
    const Reply reply = m_client->call("POST", m_service.baseUrl() + QStringLiteral("/user/log-in"),
                                       QByteArray::fromStdString(Json{{"email", email.toStdString()}, {"password", "password1"}}.dump()));
    return text(reply.json()["data"]["access_token"]).toLatin1();
}

// The request goes out with the owner's token, which makes the owner the creator and first admin.
// Tests that need an ordinary member therefore use the guest.
QString TestLocalServiceEndpoints::createServer(const QString &name)
{
    const Reply reply = as(m_owner, "POST", QStringLiteral("/secure/servers"),
                           QByteArray::fromStdString(Json{{"server_name", name.toStdString()}}.dump()));
    return text(reply.json()["server_id"]);
}

// Two requests share one out parameter. After a refused reservation *reply holds the refusal,
// otherwise it is overwritten with object storage's answer, so a caller may read 403 from the
// first or 204 from the second. Verifying is left to the caller.
QString TestLocalServiceEndpoints::reserveAndStore(const QByteArray &token, const QString &serverId, const QString &mediaContext,
                                                   const QByteArray &contentType, const QByteArray &bytes, Reply *reply)
{
    // The declared file_size is taken from the bytes themselves, so the reservation and the stored
    // file agree. The cast makes it a JSON integer of fixed width.
    const Json request{{"title", "A title"}, {"description", ""}, {"media_context", mediaContext.toStdString()},
                       {"content_type", contentType.toStdString()}, {"original_filename", "file.bin"},
                       {"file_size", qint64(bytes.size())}};
    const Reply reserved = as(token, "POST", QStringLiteral("/secure/servers/%1/media").arg(serverId),
                              QByteArray::fromStdString(request.dump()));
    *reply = reserved;
    if (reserved.status != 200)
        return {};
    // Kept as a named value so that the loop over items() below walks an object that outlives it.
    const Json presigned = reserved.json()["presigned_s3_url_data"];
    auto *form = new QHttpMultiPart(QHttpMultiPart::FormDataType);
    // Each field becomes its own form part, with the name quoted in its Content-Disposition header
    // as multipart/form-data requires.
    auto field = [form](const QByteArray &name, const QByteArray &value) {
        QHttpPart part;
        part.setHeader(QNetworkRequest::ContentDispositionHeader, "form-data; name=\"" + name + "\"");
        part.setBody(value);
        form->append(part);
    };
    // The presigned fields carry the signed policy and have to be sent back exactly as received.
    for (const auto &[key, value] : presigned["fields"].items())
        field(QByteArray::fromStdString(key), QByteArray::fromStdString(value.get<std::string>()));
    field("Content-Type", contentType);
    // The file part comes last because S3 form uploads ignore any field that follows the file.
    QHttpPart file;
    file.setHeader(QNetworkRequest::ContentDispositionHeader, "form-data; name=\"file\"; filename=\"file.bin\"");
    file.setBody(bytes);
    form->append(file);
    *reply = m_client->post(text(presigned["url"]), form);
    // The id is returned whatever object storage answered. A non-empty result proves the
    // reservation only; whether the bytes were accepted is told by *reply.
    return text(reserved.json()["media_id"]);
}

// Acts as the owner throughout. An empty result means that either the reservation or the
// verification was refused; storageReply helps to tell which.
QString TestLocalServiceEndpoints::upload(const QString &serverId, const QString &mediaContext, const QByteArray &contentType,
                                          const QByteArray &bytes, Reply *storageReply)
{
    Reply stored;
    const QString mediaId = reserveAndStore(m_owner, serverId, mediaContext, contentType, bytes, &stored);
    // Copied before the early return, so the caller also gets the reply when the reservation was
    // refused.
    if (storageReply)
        *storageReply = stored;
    if (mediaId.isEmpty())
        return {};
    // Object storage's status is not looked at here. Bytes that never arrived show up at this
    // step, as verifying an empty reservation is answered with 400 in uploadPipelineAndQuota.
    const Reply verified = as(m_owner, "POST", QStringLiteral("/secure/servers/%1/media/%2/verify-upload").arg(serverId, mediaId));
    return verified.status == 200 ? mediaId : QString();
}

// One long story in which each step needs the state left by the one before: the guest joins, is
// promoted, demoted, banned, unbanned, rejoins and leaves, and at the end the owner deletes the
// server.
void TestLocalServiceEndpoints::serversMembershipAndBans()
{
    // The refused name must not create a server, as the list read below takes its first entry to
    // be "Night Owls".
    QCOMPARE(as(m_owner, "POST", QStringLiteral("/secure/servers"), R"({"server_name":"abc"})").status, 400);
    const QString serverId = createServer(QStringLiteral("Night Owls"));
    QVERIFY(!serverId.isEmpty());

    const Json list = as(m_owner, "GET", QStringLiteral("/secure/servers")).json();
    QVERIFY(list["message"].is_string());
    // Index 0 is enough because this test runs before any other creates a server for the owner.
    const Json server = list["data"][0];
    QCOMPARE(text(server["id"]), serverId);
    QCOMPARE(text(server["server_name"]), QStringLiteral("Night Owls"));
    QVERIFY(isDate(server["creation_date"]));
    QVERIFY(server["admins"].is_array() && server["admins"].size() == 1);
    QVERIFY(server["banner_url"].is_null());
    QCOMPARE(text(server["accent_colour"]), QStringLiteral("#FFFFFF"));
    // The three keys must be arrays even while the server holds no media, so a client can iterate
    // without testing for null.
    for (const char *tab : {"server-video", "server-image", "server-audio"})
        QVERIFY(server["media_ids"][tab].is_array());

    const Json invite = as(m_owner, "GET", QStringLiteral("/secure/servers/%1/invite_code").arg(serverId)).json();
    QVERIFY(invite["server_id"].is_string());
    // Null means never regenerated. That is why the first PUT on the code further down succeeds at
    // once and only the second meets the cool-down.
    QVERIFY(invite["data"]["last_regenerated_at"].is_null());
    const QString code = text(invite["data"]["invite_code"]);
    // An encoded "/" stays inside the one segment: a wrong code, not a wrong route.
    const Reply wrongCode = as(m_guest, "POST", QStringLiteral("/secure/servers/join/") + code + QStringLiteral("%2Fx"));
    QCOMPARE(wrongCode.status, 404);
    QCOMPARE(text(wrongCode.json()["message"]), QStringLiteral("Invalid invite code."));
    // The same code is valid both times; the second answer is 409 because the guest is already a
    // member.
    QCOMPARE(as(m_guest, "POST", QStringLiteral("/secure/servers/join/") + code).status, 200);
    QCOMPARE(as(m_guest, "POST", QStringLiteral("/secure/servers/join/") + code).status, 409);

    const Json members = as(m_guest, "GET", QStringLiteral("/secure/servers/%1/members").arg(serverId)).json();
    QCOMPARE(integer(members["data"]["count"]), qint64(2));
    // The creator comes first in the list and the guest, who joined later, second.
    const Json guest = members["data"]["members"][1];
    QCOMPARE(text(guest["member_id"]), m_guestId);
    // Comparing with false, instead of negating, demands a real JSON boolean; null or 0 would
    // fail.
    QVERIFY(guest["is_admin"] == false && isDate(guest["join_date"]) && isDate(guest["creation_date"]));
    QVERIFY(guest["audio_uploaded"].is_number_integer());

    // Tried while the guest is an ordinary member, to show that membership alone does not allow
    // changes. After the promotion in the next step the guest may set the accent.
    QCOMPARE(as(m_guest, "PUT", QStringLiteral("/secure/servers/%1").arg(serverId), R"({"server_name":"Taken Over"})").status, 403);
    QCOMPARE(as(m_owner, "POST", QStringLiteral("/secure/servers/%1/admins/%2").arg(serverId, m_guestId)).status, 200);
    QCOMPARE(as(m_guest, "PUT", QStringLiteral("/secure/servers/%1/accent").arg(serverId), R"({"accent_colour":"#00afef"})").status, 200);
    // The colour was sent as "#00afef" and is read back in upper case, so the service normalises
    // it before storing.
    QCOMPARE(text(as(m_owner, "GET", QStringLiteral("/secure/servers/%1").arg(serverId)).json()["data"]["accent_colour"]), QStringLiteral("#00AFEF"));
    QCOMPARE(as(m_owner, "DELETE", QStringLiteral("/secure/servers/%1/admins/%2").arg(serverId, m_guestId)).status, 200);

    const Reply regenerated = as(m_owner, "PUT", QStringLiteral("/secure/servers/%1/invite_code").arg(serverId));
    QCOMPARE(regenerated.status, 200);
    QVERIFY(isDate(regenerated.json()["data"]["last_regenerated_at"]));
    QCOMPARE(text(regenerated.json()["data"]["last_regenerated_by"]["username"]), QStringLiteral("owner"));
    // The regeneration just above started the cool-down, so an immediate second one is refused.
    QCOMPARE(as(m_owner, "PUT", QStringLiteral("/secure/servers/%1/invite_code").arg(serverId)).status, 429);

    QCOMPARE(as(m_owner, "POST", QStringLiteral("/secure/servers/%1/bans/%2").arg(serverId, m_guestId)).status, 200);
    // The ban also ended the membership, so even reading the server is refused.
    QCOMPARE(as(m_guest, "GET", QStringLiteral("/secure/servers/%1").arg(serverId)).status, 403);
    const QString newCode = text(regenerated.json()["data"]["invite_code"]);
    // The new code is valid, so the 403 comes from the ban; a wrong code would have given 404 as
    // above.
    QCOMPARE(as(m_guest, "POST", QStringLiteral("/secure/servers/join/") + newCode).status, 403);
    const Json bans = as(m_owner, "GET", QStringLiteral("/secure/servers/%1/bans").arg(serverId)).json();
    QCOMPARE(text(bans["data"]["banned_users"][0]["user_id"]), m_guestId);
    QVERIFY(isDate(bans["data"]["banned_users"][0]["issue_date"]));
    QCOMPARE(as(m_owner, "DELETE", QStringLiteral("/secure/servers/%1/bans/%2").arg(serverId, m_guestId)).status, 200);
    // Answered with 200 and not 409, which shows that lifting a ban does not bring the old
    // membership back: the user has to join again.
    QCOMPARE(as(m_guest, "POST", QStringLiteral("/secure/servers/join/") + newCode).status, 200);
    QCOMPARE(as(m_guest, "DELETE", QStringLiteral("/secure/servers/%1/members/me").arg(serverId)).status, 200);
    // An ordinary member may leave but the creator may not; the creator's way out is to delete the
    // server, as the next step does.
    QCOMPARE(as(m_owner, "DELETE", QStringLiteral("/secure/servers/%1/members/me").arg(serverId)).status, 403);

    QCOMPARE(as(m_owner, "DELETE", QStringLiteral("/secure/servers/%1").arg(serverId)).status, 200);
    QCOMPARE(as(m_owner, "GET", QStringLiteral("/secure/servers/%1").arg(serverId)).status, 404);
}

// The rows close in on the limit of 900 seconds: 870 is refused, 900 is allowed. The 30 seconds of
// slack keep a slow run from crossing the limit between setting the time and sending the request.
void TestLocalServiceEndpoints::inviteCodeCooldown_data()
{
    QTest::addColumn<int>("secondsAgo");
    QTest::addColumn<int>("status");
    QTest::newRow("just regenerated") << 0 << 429;
    QTest::newRow("six minutes on") << 6 * 60 << 429;
    QTest::newRow("half a minute short of fifteen") << 15 * 60 - 30 << 429;
    QTest::newRow("fifteen minutes on") << 15 * 60 << 200;
}

// The reply's text and the cool-down it enforces are the same 15 minutes.
void TestLocalServiceEndpoints::inviteCodeCooldown()
{
    QFETCH(int, secondsAgo);
    QFETCH(int, status);
    const QString serverId = createServer(QStringLiteral("Cooldown"));
    const QString path = QStringLiteral("/secure/servers/%1/invite_code").arg(serverId);
    // A new server has no cool-down, so this succeeds and starts one. The code is read only
    // afterwards, which makes it the baseline for the second attempt.
    QCOMPARE(as(m_owner, "PUT", path).status, 200);
    const QString code = text(as(m_owner, "GET", path).json()["data"]["invite_code"]);
    // Moves the recorded time into the past instead of waiting. With 870 seconds the second PUT
    // still falls inside the 15 minutes, with 900 it no longer does.
    m_service.state().servers.byId(serverId)->inviteRegeneratedAt = wire_time::now() - std::chrono::seconds(secondsAgo);

    const Reply again = as(m_owner, "PUT", path);
    QCOMPARE(again.status, status);
    const QString codeAfter = text(as(m_owner, "GET", path).json()["data"]["invite_code"]);
    // A refusal must also leave the code as it was; checking the status alone would miss a code
    // replaced behind a 429.
    if (status == 429) {
        QCOMPARE(text(again.json()["message"]), QStringLiteral("The invite code can only be regenerated once every 15 minutes."));
        QCOMPARE(codeAfter, code);
    } else {
        QVERIFY(codeAfter != code);
    }
    QCOMPARE(as(m_owner, "DELETE", QStringLiteral("/secure/servers/%1").arg(serverId)).status, 200);
}

// Each row names an actor and a target from the cast that memberRights creates, with the exact
// status and message expected. Rows on routes without a target leave it empty.
void TestLocalServiceEndpoints::memberRights_data()
{
    QTest::addColumn<QString>("actor");
    QTest::addColumn<QByteArray>("method");
    QTest::addColumn<QString>("route");  // "admins", "members", "bans", "bans list", "invite"
    QTest::addColumn<QString>("target");
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("message");

    // Where several refusals could apply, the rows fix which one wins. Not being an admin comes
    // first, so a member demoting another member gets 403 and not 409. Acting on oneself comes
    // before the creator rule: the creator kicking itself reads "You cannot do this to yourself."
    // The creator rule comes before the one on other admins.
    const QString onlyAdmins = QStringLiteral("Only admins can do this.");
    const QString onlyCreator = QStringLiteral("Only the server creator can act on admins.");
    const QString creatorFixed = QStringLiteral("The server creator cannot be changed.");
    const QString yourself = QStringLiteral("You cannot do this to yourself.");
    // The message is a QString so that a row can take either a literal or one of the shared texts
    // above.
    struct Row { const char *name, *actor, *method, *route, *target; int status; QString message; };
    const QList<Row> rows = {
        {"creator promotes a member", "creator", "POST", "admins", "member", 200, "Member promoted to admin."},
        {"admin promotes a member", "admin", "POST", "admins", "member", 200, "Member promoted to admin."},
        {"member promotes a member", "member", "POST", "admins", "member2", 403, onlyAdmins},
        {"admin promotes an admin", "admin", "POST", "admins", "admin2", 409, "This member is already an admin."},
        {"creator demotes an admin", "creator", "DELETE", "admins", "admin", 200, "Admin demoted to member."},
        {"admin demotes an admin", "admin", "DELETE", "admins", "admin2", 403, onlyCreator},
        {"admin demotes the creator", "admin", "DELETE", "admins", "creator", 403, creatorFixed},
        {"admin demotes itself", "admin", "DELETE", "admins", "admin", 403, yourself},
        {"member demotes an admin", "member", "DELETE", "admins", "admin", 403, onlyAdmins},
        {"member demotes a member", "member", "DELETE", "admins", "member2", 403, onlyAdmins},
        {"creator demotes a member", "creator", "DELETE", "admins", "member", 409, "This member is not an admin."},
        {"admin kicks a member", "admin", "DELETE", "members", "member", 200, "Member kicked from the server."},
        {"admin kicks an admin", "admin", "DELETE", "members", "admin2", 403, onlyCreator},
        {"admin kicks the creator", "admin", "DELETE", "members", "creator", 403, creatorFixed},
        {"creator kicks an admin", "creator", "DELETE", "members", "admin", 200, "Member kicked from the server."},
        {"creator kicks itself", "creator", "DELETE", "members", "creator", 403, yourself},
        {"member kicks a member", "member", "DELETE", "members", "member2", 403, onlyAdmins},
        {"admin bans a member", "admin", "POST", "bans", "member", 200, "Member banned from the server."},
        {"admin bans an admin", "admin", "POST", "bans", "admin2", 403, onlyCreator},
        {"admin bans the creator", "admin", "POST", "bans", "creator", 403, creatorFixed},
        {"admin bans itself", "admin", "POST", "bans", "admin", 403, yourself},
        {"creator bans an admin", "creator", "POST", "bans", "admin", 200, "Member banned from the server."},
        {"member bans a member", "member", "POST", "bans", "member2", 403, onlyAdmins},
        {"admin bans the banned", "admin", "POST", "bans", "banned", 409, "This user is already banned."},
        {"admin unbans", "admin", "DELETE", "bans", "banned", 200, "User unbanned."},
        {"member unbans", "member", "DELETE", "bans", "banned", 403, onlyAdmins},
        {"admin unbans one not banned", "admin", "DELETE", "bans", "member", 404, "This user is not banned."},
        {"admin lists bans", "admin", "GET", "bans list", "", 200, "Bans retrieved successfully."},
        {"member lists bans", "member", "GET", "bans list", "", 403, onlyAdmins},
        {"admin regenerates", "admin", "PUT", "invite", "", 200, "Invite code regenerated successfully."},
        {"member regenerates", "member", "PUT", "invite", "", 403, onlyAdmins},
    };
    // The values must have the column types declared above. Qt Test stores a plain C string as
    // QString, which suits the text columns, but the method column is QByteArray and needs the
    // explicit conversion.
    for (const Row &row : rows)
        QTest::newRow(row.name) << row.actor << QByteArray(row.method) << row.route << row.target << row.status << row.message;
}

// Admins promote, regenerate, list and lift bans; demote, kick and ban need an admin, never on
// oneself or the creator, and only the creator acts on other admins.
void TestLocalServiceEndpoints::memberRights()
{
    QFETCH(QString, actor);
    QFETCH(QByteArray, method);
    QFETCH(QString, route);
    QFETCH(QString, target);
    QFETCH(int, status);
    QFETCH(QString, message);
    // The users are created and logged in by whichever row runs first, then reused by the others.
    // Only the server is built anew for each row. Filling this lazily also lets a single row be
    // run alone.
    if (m_rights.isEmpty()) {
        for (const char *name : {"creator", "admin", "admin2", "member", "member2", "banned"}) {
            const QString email = QStringLiteral("rights-%1@corvalen.test").arg(QLatin1String(name));
            const QString id = m_service.addUser(email, QStringLiteral("rights_") + QLatin1String(name), QStringLiteral("password1"));
            QVERIFY(!id.isEmpty());
            m_rights.insert(QLatin1String(name), {id, logIn(email)});
        }
    }
    // An unknown name gives an empty id, not an error, so the names here must match those in the
    // list above.
    const auto id = [this](const char *name) { return m_rights.value(QLatin1String(name)).first; };
    // Built in the state directly, without requests, so the starting point does not depend on the
    // very endpoints under test. The creator is already a member; four more are appended, which
    // makes the five counted below.
    ServerRecord &server = m_service.state().servers.create(QStringLiteral("Rights"), id("creator"));
    for (const char *name : {"admin", "admin2", "member", "member2"})
        server.members.append({id(name), wire_time::now()});
    // Assigned, not appended, so the list holds exactly three admins whatever create() put there.
    // The banned user is not among the members.
    server.admins = {id("creator"), id("admin"), id("admin2")};
    server.bans = {{id("banned"), wire_time::now()}};
    const QString serverId = server.id;

    // For "admin demotes an admin" this becomes /secure/servers/<id>/admins/<id of admin2>. The
    // bans list and the invite code have no target segment, so the empty target of those rows is
    // never used.
    QString path = QStringLiteral("/secure/servers/") + serverId;
    if (route == QLatin1String("bans list"))
        path += QStringLiteral("/bans");
    else if (route == QLatin1String("invite"))
        path += QStringLiteral("/invite_code");
    else
        path += u'/' + route + u'/' + m_rights.value(target).first;
    const Reply reply = as(m_rights.value(actor).second, method, path);
    QCOMPARE(reply.status, status);
    QCOMPARE(text(reply.json()["message"]), message);

    // Looked up again by id after the request, so the checks read the record as it now stands in
    // the state.
    const ServerRecord &after = *m_service.state().servers.byId(serverId);
    const QString targetId = m_rights.value(target).first;
    // A refused request must change nothing: creator and four others, three admins and one ban, as
    // seeded.
    if (status != 200) {
        QCOMPARE(after.members.size(), 5);
        QCOMPARE(after.admins.size(), 3);
        QCOMPARE(after.bans.size(), 1);
    } else if (route == QLatin1String("admins")) {
        // One line covers both directions: after POST the target must be an admin, after DELETE it
        // must not.
        QCOMPARE(after.isAdmin(targetId), method == "POST");
    } else if (route == QLatin1String("members")) {
        // Kicking an admin has to clear the admin list too, or the user would keep admin rights
        // without being a member.
        QVERIFY(!after.isMember(targetId) && !after.isAdmin(targetId));
    } else if (route == QLatin1String("bans")) {
        QCOMPARE(after.isBanned(targetId), method == "POST");
        // Holds for both methods: a ban removes the target from both lists, and lifting one does
        // not put it back as a member.
        QVERIFY(!after.isMember(targetId) && !after.isAdmin(targetId));
    }
    // Each row adds a server of its own, so it is taken out again before the next row starts.
    m_service.state().servers.remove(serverId);
}

// The service's clock can be moved, or stopped at a whole second, for "date" and every time it
// writes; and "date" can be left out.
void TestLocalServiceEndpoints::clockOffsetAndDateHeader()
{
    const QString serverId = createServer(QStringLiteral("Clock"));
    const QString path = QStringLiteral("/secure/servers/%1/invite_code").arg(serverId);
    // Ten minutes behind and stopped, so the header and the time in the body come from the same
    // instant, however long the request takes.
    m_service.setClock(std::chrono::seconds(-600), true);
    const Reply regenerated = as(m_owner, "PUT", path);
    QCOMPARE(regenerated.status, 200);
    // The C locale makes English day and month names parse on any machine, as in "Tue, 02 Jan 2024
    // 03:04:05 GMT". The zone is matched as literal text only, so the result is not yet marked as
    // UTC.
    const QDateTime date = QLocale::c().toDateTime(QString::fromLatin1(regenerated.header("date")),
                                                   QStringLiteral("ddd, dd MMM yyyy HH:mm:ss 'GMT'"));
    QVERIFY(date.isValid());
    // The parsed date and time are rebuilt as UTC; used as they are, they would count as local
    // time and shift the difference by the machine's offset. The range of 599 to 603 around the
    // ideal 600 leaves room for rounding to whole seconds and a slow run.
    const qint64 behind = QDateTime::currentDateTimeUtc().toSecsSinceEpoch() - QDateTime(date.date(), date.time(), Qt::UTC).toSecsSinceEpoch();
    QVERIFY2(behind >= 599 && behind <= 603, qPrintable(QString::number(behind)));
    // The body's time is the stopped clock's, to the microsecond.
    QCOMPARE(text(regenerated.json()["data"]["last_regenerated_at"]),
             QDateTime(date.date(), date.time(), Qt::UTC).toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.000000Z")));

    m_service.setSendsDateHeader(false);
    // Shows first that headers do arrive, so the empty date in the next check means that it was
    // left out and not that the reply had no headers.
    QVERIFY(!as(m_owner, "GET", path).headers.isEmpty());
    QVERIFY(as(m_owner, "GET", path).header("date").isEmpty());
    // The header switch and the clock belong to the shared service, so both are put back for the
    // tests that follow.
    m_service.setSendsDateHeader(true);
    m_service.setClock(std::chrono::seconds(0));
    QCOMPARE(as(m_owner, "DELETE", QStringLiteral("/secure/servers/%1").arg(serverId)).status, 200);
}

void TestLocalServiceEndpoints::uploadPipelineAndQuota()
{
    const QString serverId = createServer(QStringLiteral("Uploads"));
    QImage image(64, 32, QImage::Format_RGB32);
    image.fill(Qt::magenta);
    // The image is encoded in memory, so png.size() is the exact number of bytes that the item
    // size and the storage figures are compared with.
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");

    Reply stored;
    const QString mediaId = upload(serverId, QStringLiteral("server-image"), "image/png", png, &stored);
    QCOMPARE(stored.status, 204);
    QVERIFY(!mediaId.isEmpty());

    const Json dashboard = as(m_owner, "GET", QStringLiteral("/secure/servers/%1/dashboard?tab=server-image").arg(serverId)).json();
    // The server is new and holds a single upload, so the first entry is that image.
    const Json item = dashboard["media_data"]["media"][0];
    QCOMPARE(text(item["id"]), mediaId);
    // JSON numbers compare equal across types, so 5.0 would pass as 5; the separate type test
    // demands an integer on the wire.
    QVERIFY(item["file_size_bytes"].is_number_integer() && item["file_size_bytes"] == png.size());
    QVERIFY(isDate(item["upload_date"]));
    QCOMPARE(text(item["description"]), QString());
    QVERIFY(item["thumbnail_s3_key"].is_string());
    QCOMPARE(integer(dashboard["media_data"]["count"]), qint64(1));
    QCOMPARE(text(dashboard["media_data"]["media_context"]), QStringLiteral("server-image"));
    QCOMPARE(integer(dashboard["storage_data"]["occupied_bytes"]), qint64(png.size()));
    QCOMPARE(integer(dashboard["storage_data"]["images_count"]), qint64(1));
    QVERIFY(dashboard["storage_data"]["brivel_level"].is_number_integer());
    // The tab has to be a media context such as "server-image"; other words are refused and do not
    // fall back to a default.
    QCOMPARE(as(m_owner, "GET", QStringLiteral("/secure/servers/%1/dashboard?tab=images").arg(serverId)).status, 400);

    // The stored object is served by the CDN with the server's signed cookies.
    const Reply cookies = as(m_owner, "GET", QStringLiteral("/secure/servers/%1/cloudfront-signed-cookie").arg(serverId));
    // Goes through the client directly because this request is authorised by cookies and not by
    // the token that as() would add. The object key is appended to the same base URL, so the
    // service plays the CDN as well.
    const Reply fetched = m_client->call("GET", m_service.baseUrl() + QLatin1Char('/') + text(item["s3_key"]), {},
                                         {{"Cookie", cookieHeader(cookies.setCookies())}});
    QCOMPARE(fetched.body, png);

    // A reservation counts against the quota until it is verified or cancelled.
    const Json reserve{{"media_context", "server-audio"}, {"content_type", "audio/mpeg"}, {"original_filename", "a.mp3"}, {"file_size", 1000}};
    const Reply reserved = as(m_owner, "POST", QStringLiteral("/secure/servers/%1/media").arg(serverId), QByteArray::fromStdString(reserve.dump()));
    QCOMPARE(reserved.status, 200);
    const Json storage = as(m_owner, "GET", QStringLiteral("/secure/servers/%1/storage").arg(serverId)).json()["storage_data"];
    QCOMPARE(integer(storage["reserved_bytes"]), qint64(1000));
    QCOMPARE(integer(storage["reserved_count"]), qint64(1));
    const QString pending = text(reserved.json()["media_id"]);
    // Nothing was posted for this reservation, so there is no object to verify. The refusal leaves
    // the reservation in place, which is why it can still be cancelled next.
    QCOMPARE(as(m_owner, "POST", QStringLiteral("/secure/servers/%1/media/%2/verify-upload").arg(serverId, pending)).status, 400);
    QCOMPARE(as(m_owner, "POST", QStringLiteral("/secure/servers/%1/media/%2/cancel-upload").arg(serverId, pending)).status, 200);
    QCOMPARE(integer(as(m_owner, "GET", QStringLiteral("/secure/servers/%1/storage").arg(serverId)).json()["storage_data"]["reserved_count"]), qint64(0));

    // The image occupies png.size() bytes, so 500 remain free and the reservation of 1000 no
    // longer fits. With an image of 120 bytes the capacity is 620 and 1120 would be needed.
    m_service.state().servers.byId(serverId)->capacityBytes = png.size() + 500;
    const Reply full = as(m_owner, "POST", QStringLiteral("/secure/servers/%1/media").arg(serverId), QByteArray::fromStdString(reserve.dump()));
    QCOMPARE(full.status, 409);
    QVERIFY(full.json()["message"].is_string());

    // A form whose policy was tampered with is refused by object storage.
    m_service.state().servers.byId(serverId)->capacityBytes = 1 << 30;
    // Ten bytes are declared here, while the form below carries a file of eleven.
    const Json big{{"media_context", "server-image"}, {"content_type", "image/png"}, {"original_filename", "b.png"}, {"file_size", 10}};
    const Json presigned = as(m_owner, "POST", QStringLiteral("/secure/servers/%1/media").arg(serverId), QByteArray::fromStdString(big.dump()))
                               .json()["presigned_s3_url_data"];
    // Built by hand because reserveAndStore sends the same bytes that it declares, so it cannot
    // produce a file larger than its reservation.
    auto *form = new QHttpMultiPart(QHttpMultiPart::FormDataType);
    for (const auto &[key, value] : presigned["fields"].items()) {
        QHttpPart part;
        part.setHeader(QNetworkRequest::ContentDispositionHeader, QByteArray::fromStdString("form-data; name=\"" + key + "\""));
        part.setBody(QByteArray::fromStdString(value.get<std::string>()));
        form->append(part);
    }
    QHttpPart file;
    file.setHeader(QNetworkRequest::ContentDispositionHeader, "form-data; name=\"file\"; filename=\"b.png\"");
    // One byte more than reserved, with the presigned fields returned unchanged.
    file.setBody(QByteArray(11, 'x'));
    form->append(file);
    QCOMPARE(m_client->post(text(presigned["url"]), form).status, 403);

    QCOMPARE(as(m_owner, "DELETE", QStringLiteral("/secure/servers/%1/media/%2").arg(serverId, mediaId)).status, 200);
    QCOMPARE(as(m_owner, "GET", QStringLiteral("/secure/servers/%1/media/%2").arg(serverId, mediaId)).status, 404);
}

// Only admins reserve, verify and delete a banner, at most 10 MB; a fresh banner's thumbnail key
// is left out of as many banner requests as the service is told.
void TestLocalServiceEndpoints::bannerChangesByAdminsOnly()
{
    const QString serverId = createServer(QStringLiteral("Banners"));
    // The reference is used to change members and admins between requests. No server is created or
    // removed while it is in use.
    ServerRecord &server = *m_service.state().servers.byId(serverId);
    // Makes the guest an ordinary member, so the refusals below come from missing admin rights and
    // not from being a stranger to the server.
    server.members.append({m_guestId, wire_time::now()});
    const QString base = QStringLiteral("/secure/servers/") + serverId;
    QImage image(90, 40, QImage::Format_RGB32);
    image.fill(Qt::darkGreen);
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    const QString onlyAdmins = QStringLiteral("Only admins can do this.");

    Reply reply;
    // Refused at the reservation, so nothing reaches object storage and reply holds the service's
    // own message.
    QVERIFY(reserveAndStore(m_guest, serverId, QStringLiteral("server-banner"), "image/png", png, &reply).isEmpty());
    QCOMPARE(reply.status, 403);
    QCOMPARE(text(reply.json()["message"]), onlyAdmins);
    QCOMPARE(as(m_guest, "PUT", base + QStringLiteral("/accent"), R"({"accent_colour":"#00FF00"})").status, 403);
    // 10 * 1024 * 1024 + 1 is 10485761 bytes, a single byte over the limit. The declared size is
    // enough for the refusal, so the large body is never posted.
    QVERIFY(reserveAndStore(m_owner, serverId, QStringLiteral("server-banner"), "image/png", QByteArray(10 * 1024 * 1024 + 1, 'x'), &reply)
                .isEmpty());
    QCOMPARE(reply.status, 400);
    QCOMPARE(text(reply.json()["message"]), QStringLiteral("Banner images can be at most 10 MB."));

    // Reserved by an admin who is demoted before verifying: refused, and still cancellable.
    server.admins.append(m_guestId);
    // The 204 shows that the file was stored while the guest was still an admin. What follows
    // therefore tests the rights at the time of verifying, not at the time of reserving.
    const QString pending = reserveAndStore(m_guest, serverId, QStringLiteral("server-banner"), "image/png", png, &reply);
    QCOMPARE(reply.status, 204);
    server.admins.removeAll(m_guestId);
    reply = as(m_guest, "POST", base + QStringLiteral("/media/%1/verify-upload").arg(pending));
    QCOMPARE(reply.status, 403);
    QCOMPARE(text(reply.json()["message"]), onlyAdmins);
    // Cancelling needs no admin rights for the user who made the reservation; otherwise a demoted
    // admin could not release the reserved space.
    QCOMPARE(as(m_guest, "POST", base + QStringLiteral("/media/%1/cancel-upload").arg(pending)).status, 200);
    // A stored but unverified file must not become the banner.
    QVERIFY(as(m_owner, "GET", base + QStringLiteral("/banner")).json()["banner"].is_null());

    // Set before the upload and reset right after it. The reset does not cancel the wait for this
    // banner: with 1, the first banner request below still finds the key null and the second finds
    // it filled in.
    m_service.state().bannerThumbnailAfterRequests = 1;
    const QString mediaId = upload(serverId, QStringLiteral("server-banner"), "image/png", png);
    m_service.state().bannerThumbnailAfterRequests = 0;
    QVERIFY(!mediaId.isEmpty());
    const Json first = as(m_owner, "GET", base + QStringLiteral("/banner")).json()["banner"];
    QCOMPARE(text(first["media_id"]), mediaId);
    QVERIFY(first["thumbnail_s3_key"].is_null());
    QVERIFY(as(m_owner, "GET", base + QStringLiteral("/banner")).json()["banner"]["thumbnail_s3_key"].is_string());

    // The guest is still a member here but no longer an admin, so only the missing right can
    // explain the 403.
    reply = as(m_guest, "DELETE", base + QStringLiteral("/media/") + mediaId);
    QCOMPARE(reply.status, 403);
    QCOMPARE(text(reply.json()["message"]), onlyAdmins);
    QCOMPARE(as(m_owner, "DELETE", base + QStringLiteral("/media/") + mediaId).status, 200);
    QVERIFY(as(m_owner, "GET", base + QStringLiteral("/banner")).json()["banner"].is_null());
    QCOMPARE(as(m_owner, "DELETE", base).status, 200);
}

// The card of a new video shows what the listing right after the upload says.
void TestLocalServiceEndpoints::uploadedVideoIsListedWithItsDuration()
{
    // The test itself runs only ffmpeg, to make the clip. ffprobe is asked for too because the
    // metadata checked below has the layout of its JSON output.
    if (QStandardPaths::findExecutable(QStringLiteral("ffmpeg")).isEmpty()
        || QStandardPaths::findExecutable(QStringLiteral("ffprobe")).isEmpty())
        QSKIP("ffmpeg is not installed (scripts/setup installs it)");
    // The directory and the clip in it are removed when this object goes out of scope, also when a
    // check returns early.
    QTemporaryDir work;
    const QString file = work.filePath(QStringLiteral("clip.mp4"));
    // Generates three seconds of test pattern at 160x96 and 10 frames a second, 30 frames in all,
    // so the expected figures are known. Both sides are even, as yuv420p halves the colour planes
    // in each direction.
    QCOMPARE(QProcess::execute(QStringLiteral("ffmpeg"),
                               {QStringLiteral("-v"), QStringLiteral("quiet"), QStringLiteral("-f"), QStringLiteral("lavfi"),
                                QStringLiteral("-i"), QStringLiteral("testsrc=size=160x96:rate=10"), QStringLiteral("-t"),
                                QStringLiteral("3"), QStringLiteral("-pix_fmt"), QStringLiteral("yuv420p"), file}),
             0);
    QFile clip(file);
    QVERIFY(clip.open(QIODevice::ReadOnly));
    const QString serverId = createServer(QStringLiteral("Videos"));
    const QString mediaId = upload(serverId, QStringLiteral("server-video"), "video/mp4", clip.readAll());
    QVERIFY(!mediaId.isEmpty());

    // Asked once, directly after verification and without polling, so the metadata has to be
    // complete by the time verify-upload has answered.
    const Json listed = as(m_owner, "GET", QStringLiteral("/secure/servers/%1/dashboard?tab=server-video").arg(serverId))
                            .json()["media_data"]["media"][0];
    QCOMPARE(text(listed["id"]), mediaId);
    const Json &metadata = listed["metadata"];
    QVERIFY2(metadata.is_object() && metadata["format"].is_object(), metadata.dump().c_str());
    // The duration travels as a string, as ffprobe writes it, for example "3.000000", and has to
    // be converted before comparing.
    QCOMPARE(text(metadata["format"]["duration"]).toDouble(), 3.0);
    // ffprobe puts the path of the probed file here, which is a detail of the service's own disk
    // and must not reach the client.
    QVERIFY(!metadata["format"].contains("filename"));
    // The test pattern has no sound, so the first stream is the video.
    const Json &stream = metadata["streams"][0];
    QCOMPARE(integer(stream["width"]), qint64(160));
    QCOMPARE(integer(stream["height"]), qint64(96));
}

void TestLocalServiceEndpoints::likesViewsAndComments()
{
    const QString serverId = createServer(QStringLiteral("Comments"));
    // Filler bytes are enough for this context: the upload verifies without being a playable WAV
    // file.
    const QString mediaId = upload(serverId, QStringLiteral("server-audio"), "audio/wav", QByteArray(64, 'a'));
    QVERIFY(!mediaId.isEmpty());
    const QString base = QStringLiteral("/secure/servers/%1/media/%2").arg(serverId, mediaId);

    // The first view by a user counts and a repeat does not, though both requests are answered.
    // The total read at the end is therefore 1.
    QVERIFY(as(m_owner, "POST", base + QStringLiteral("/views")).json()["counted"] == true);
    QVERIFY(as(m_owner, "POST", base + QStringLiteral("/views")).json()["counted"] == false);
    QCOMPARE(as(m_owner, "POST", base + QStringLiteral("/likes")).status, 200);
    // Liking twice is accepted and not treated as an error, but it adds nothing: the like count
    // below stays 1.
    QCOMPARE(as(m_owner, "POST", base + QStringLiteral("/likes")).status, 200);

    const Reply top = as(m_owner, "POST", base + QStringLiteral("/comments"), R"({"content":"first"})");
    QCOMPARE(top.status, 201);
    const QString topId = text(top.json()["id"]);
    QVERIFY(top.json()["parent"].is_null());
    // The parent is given by the id in the path, not in the body, and comes back in the reply's
    // "parent". An id that does not exist gives 404.
    const Reply reply = as(m_owner, "POST", base + QStringLiteral("/comments/") + topId, R"({"content":"a reply"})");
    QCOMPARE(text(reply.json()["parent"]), topId);
    QCOMPARE(as(m_owner, "POST", base + QStringLiteral("/comments/no-such-comment"), R"({"content":"x"})").status, 404);
    // The edit has to come before the deletion, so that the deleted comment can be checked for
    // both its last text and its two dates.
    QCOMPARE(as(m_owner, "PUT", base + QStringLiteral("/comments/") + topId, R"({"content":"edited"})").status, 200);
    QCOMPARE(as(m_owner, "DELETE", base + QStringLiteral("/comments/") + topId).status, 200);

    const Json comments = as(m_owner, "GET", base + QStringLiteral("/comments")).json();
    // Deleting only marks a comment: it stays in the list with its text, so the count here is 2,
    // the deleted comment and its reply.
    QCOMPARE(integer(comments["count"]), qint64(2));
    const Json first = comments["comments"][0];
    QCOMPARE(text(first["content"]), QStringLiteral("edited"));
    QVERIFY(first["is_deleted"] == true && isDate(first["deleted_at"]) && isDate(first["update_date"]));
    QCOMPARE(text(comments["comments"][1]["for_server_media"]), mediaId);

    const Json single = as(m_owner, "GET", base).json()["media"];
    QCOMPARE(integer(single["views"]["count"]), qint64(1));
    QCOMPARE(integer(single["likes"]["count"]), qint64(1));
    // The media record counts only comments that are not deleted, hence 1, while its comment_list
    // still carries both, so a reply keeps its parent.
    QCOMPARE(integer(single["comments"]["count"]), qint64(1));
    QCOMPARE(single["comment_list"].size(), 2u);
}

// Declared last, as it renames the guest for good and starts cool-downs that cannot be undone
// through these requests.
void TestLocalServiceEndpoints::userRecordAndCooldowns()
{
    const Json me = as(m_guest, "GET", QStringLiteral("/secure/users/me")).json()["data"];
    QCOMPARE(text(me["id"]), m_guestId);
    // Null means never renamed, so the first change of username below is not held back by a
    // cool-down.
    QVERIFY(me["username_updated_at"].is_null() && isDate(me["creation_date"]) && me["videos_uploaded"].is_number_integer());

    QCOMPARE(as(m_guest, "PATCH", QStringLiteral("/secure/users/me"), R"({"identifier":"ab"})").status, 400);
    // The successful rename starts the username's cool-down, which the next request depends on. On
    // full success the reply has no "error" key at all, not a null one.
    const Reply renamed = as(m_guest, "PATCH", QStringLiteral("/secure/users/me"), R"({"username":"guest.two"})");
    QCOMPARE(renamed.status, 200);
    QVERIFY(!renamed.json().contains("error"));
    // The username is now on cooldown; the identifier still changes and the refusal comes back as "error".
    const Reply both = as(m_guest, "PATCH", QStringLiteral("/secure/users/me"), R"({"username":"guest.three","identifier":"ZZ99"})");
    // The status stays 200 although half of the request was refused, so a client has to look at
    // "error" to notice. The data shows the split: the username is still "guest.two" while the
    // identifier has become "ZZ99".
    QCOMPARE(both.status, 200);
    QVERIFY(both.json()["error"].is_string());
    QCOMPARE(text(both.json()["data"]["username"]), QStringLiteral("guest.two"));
    QCOMPARE(text(both.json()["data"]["identifier"]), QStringLiteral("ZZ99"));
    QVERIFY(isDate(as(m_guest, "GET", QStringLiteral("/secure/users/me")).json()["data"]["identifier_updated_at"]));

    // The guest never set a picture, so there is nothing to delete.
    QCOMPARE(as(m_guest, "DELETE", QStringLiteral("/secure/users/me/profile-picture")).status, 404);
}

// Runs on QCoreApplication, so no display is needed; QImage works without a GUI application. The
// moc output is included after this because the Q_OBJECT class is defined in a source file and not
// in a header.
QTEST_GUILESS_MAIN(TestLocalServiceEndpoints)
#include "tst_local_service_endpoints.moc"
