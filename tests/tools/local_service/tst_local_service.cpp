/*
 * Tests the local service from outside, over HTTPS: log-in, token refresh, signed cookies,
 * injected faults, files and sample data, and that secrets stay out of its logs. Most tests share
 * one service in this process and one client that trusts its CA; they prepare records or faults
 * directly on the service, then judge it by its replies and its request log. Two tests run the
 * service's executable as a separate process instead, and one starts a second service with sample
 * data; each of those builds a client for the CA of the service it talks to.
 */
#include "local_service.h"
#include "service_client.h"

#include <QElapsedTimer>
#include <QLoggingCategory>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QProcess>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QImage>
#include <QTemporaryDir>
#include <QTest>

namespace {

// Global because a Qt message handler is a plain function and cannot carry a test object with it.
QString g_logged;
QtMessageHandler g_previousHandler = nullptr;

// Keeps a copy of each message and passes it on, so the test's output still shows it. Must run
// only while g_previousHandler is set.
void recordLog(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    g_logged += QString::fromLatin1(context.category) + QLatin1Char(' ') + message + QLatin1Char('\n');
    g_previousHandler(type, context, message);
}

// Requests that carry a token, a refresh cookie, signed cookies and a password, each answered
// by the service. Returns the secret values, none of which may reach a log.
QList<QByteArray> sendSecrets(Client &client, const QString &baseUrl)
{
    // Plain ASCII without characters that JSON or a header would escape, so a simple text search
    // finds a value wherever it was logged.
    const QByteArray token = "secret-access-token-4f1c";
    const QByteArray refresh = "secret-refresh-token-9d2e";
    const QByteArray policy = "secret-policy-7a3b";
    const QByteArray signature = "secret-signature-5e6f";
    const QByteArray password = "secret-password-1b8c";
    const Reply secure = client.call("GET", baseUrl + QStringLiteral("/secure/servers"), {}, {{"Authorization", token}});
    const Reply refreshed = client.call("POST", baseUrl + QStringLiteral("/user/refresh-access-token"), {},
                                        {{"Cookie", "refresh_token=" + refresh}});
    // The key pair id completes the set of three cookies but is not among the returned values, so
    // a log may hold it.
    const Reply media = client.call("GET", baseUrl + QStringLiteral("/media/server/1/clip.bin"), {},
                                    {{"Cookie", "CloudFront-Policy=" + policy + "; CloudFront-Signature=" + signature
                                                    + "; CloudFront-Key-Pair-Id=K1"}});
    // The raw string ends with the opening quote of the password; the last piece closes that quote
    // and the object.
    const Reply login = client.call("POST", baseUrl + QStringLiteral("/user/log-in"),
                                    R"({"email":"nobody@corvalen.test","password":")" + password + "\"}");
    // Each one reached the service and was answered.
    if (secure.status != 401 || refreshed.status != 401 || media.status != 403 || login.status != 401)
        return {};
    // Callers must check for the empty list returned above: with no values to look for, their
    // search of the log would pass without testing anything.
    return {token, refresh, policy, signature, password};
}

} // namespace

// Users, servers and blobs stay in the shared service from one test to the next, and
// signedCookiesAreForTheHostAsked() adds a server named "Mine" for each of its rows. Tests
// therefore go by the ids of the records they made, not by names or by how many there are.
class TestLocalService : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void logInSetsRefreshCookie();
    void logInRejectsBadCredentials();
    void refreshTradesTheCookieForAToken();
    void secureNeedsAValidToken_data();
    void secureNeedsAValidToken();
    void signedCookiesGrantOnlyTheirPath();
    void signedCookiesAreForTheHostAsked_data();
    void signedCookiesAreForTheHostAsked();
    void faultsDelayFailAndDrop();
    void servesFilesSetByTests();
    void executablePrintsWhereItListens();
    void serverLogHoldsNoSecrets();
    void executableLogHoldsNoSecrets();
    void sampleDataStartsWithoutFfmpeg();

private:
    Reply logIn();
    QString url(const QString &path) const { return m_service.baseUrl() + path; }

    // Declared before the client, so the client and its connections are destroyed while the
    // service still exists.
    LocalService m_service;
    std::unique_ptr<Client> m_client;
    // Owner given to the servers a test creates for the account that logIn() uses.
    QString m_userId;
};

// When a check fails here, Qt Test runs none of the test functions, so they can rely on the client
// and the user being there.
void TestLocalService::initTestCase()
{
    QVERIFY2(m_service.start(), qPrintable(m_service.errorString()));
    m_client = std::make_unique<Client>(m_service.caCertificatePem());
    m_userId = m_service.addUser(QStringLiteral("tester@corvalen.test"), QStringLiteral("tester"),
                                 QStringLiteral("correct horse"));
    QVERIFY(!m_userId.isEmpty());
}

// Qt Test calls this before each test function and each data row. A fault left by a test that
// failed halfway cannot reach the next one, and exact counts in the request log cover the current
// test alone.
void TestLocalService::init()
{
    m_service.faults().clear();
    m_service.requestLog().clear();
}

// Uses the account added in initTestCase(), so the two must change together. Each call is a real
// request and adds an entry to the request log; the status is left for the caller to check.
Reply TestLocalService::logIn()
{
    return m_client->call("POST", url(QStringLiteral("/user/log-in")),
                          R"({"email":"tester@corvalen.test","password":"correct horse"})");
}

void TestLocalService::logInSetsRefreshCookie()
{
    const Reply reply = logIn();
    QCOMPARE(reply.status, 200);
    QCOMPARE(reply.header("content-type"), QByteArray("application/json"));
    // The pattern fixes the form, not the calendar: "Tue, 3 Mar" fails for want of a leading zero,
    // and so would day names in another language, but a weekday that does not fit its date passes.
    static const QRegularExpression imfFixdate(
        QStringLiteral("^(Mon|Tue|Wed|Thu|Fri|Sat|Sun), \\d\\d (Jan|Feb|Mar|Apr|May|Jun|Jul|Aug|Sep|Oct|Nov|Dec) \\d{4} \\d\\d:\\d\\d:\\d\\d GMT$"));
    QVERIFY2(imfFixdate.match(QString::fromLatin1(reply.header("date"))).hasMatch(), reply.header("date"));

    const Json body = reply.json();
    QVERIFY(body["message"].is_string());
    QVERIFY(body["data"]["access_token"].is_string());

    const QList<QByteArray> cookies = reply.setCookies();
    QCOMPARE(cookies.size(), 1);
    // Anchored at both ends, so a missing, added or reordered attribute fails. Path=/user covers
    // the refresh route but keeps a browser-like client from sending the cookie to /secure or
    // /media.
    static const QRegularExpression refresh(
        QStringLiteral("^refresh_token=[A-Za-z0-9_-]{20,}; Expires=[^;]+ GMT; Max-Age=\\d+; Path=/user; Secure; HttpOnly$"));
    QVERIFY2(refresh.match(QString::fromLatin1(cookies[0])).hasMatch(), cookies[0]);

    const QList<LoggedRequest> logged = m_service.requestLog().matching("POST", QStringLiteral("/user/log-in"));
    // Exactly one, because init() emptied the log and this test logs in once.
    QCOMPARE(logged.size(), 1);
    QVERIFY(logged[0].body.contains("tester@corvalen.test"));
    QCOMPARE(logged[0].header("content-type"), QByteArray("application/json"));
}

void TestLocalService::logInRejectsBadCredentials()
{
    const Reply wrong = m_client->call("POST", url(QStringLiteral("/user/log-in")),
                                       R"({"email":"tester@corvalen.test","password":"wrong"})");
    QCOMPARE(wrong.status, 401);
    QCOMPARE(text(wrong.json()["message"]), QStringLiteral("Invalid email or password."));

    // The address is the registered one in capitals, while the user name is new and the password
    // has eight characters. The conflict can thus only come from comparing addresses without
    // regard to case.
    const Reply taken = m_client->call("POST", url(QStringLiteral("/user/register")),
                                       R"({"email":"TESTER@corvalen.test","username":"other","password":"12345678"})");
    QCOMPARE(taken.status, 409);
    QVERIFY(taken.json()["message"].is_string());

    // The client labels any body as application/json, so the service has to find out by parsing
    // that this one is not.
    const Reply notJson = m_client->call("POST", url(QStringLiteral("/user/register")), "email=x");
    QCOMPARE(notJson.status, 400);
}

void TestLocalService::refreshTradesTheCookieForAToken()
{
    const Reply login = logIn();
    const QByteArray cookie = cookieHeader(login.setCookies());
    const QByteArray oldToken = QByteArray::fromStdString(login.json()["data"]["access_token"].get<std::string>());

    // Ends the access tokens but must leave the refresh cookie usable, as the exchange below
    // depends on it.
    m_service.expireAccessTokens();
    QCOMPARE(m_client->call("GET", url(QStringLiteral("/secure/servers")), {}, {{"Authorization", oldToken}}).status, 401);

    // The expired token goes along with the cookie: the refresh route has to go by the cookie and
    // not refuse the request for its stale Authorization header.
    const Reply refreshed = m_client->call("POST", url(QStringLiteral("/user/refresh-access-token")), {},
                                           {{"Cookie", cookie}, {"Authorization", oldToken}});
    QCOMPARE(refreshed.status, 200);
    const QByteArray token = QByteArray::fromStdString(refreshed.json()["data"]["access_token"].get<std::string>());
    QVERIFY(token != oldToken);
    // The refresh sets the cookie again. value(0) gives an empty array when there is none, so the
    // check fails instead of reading past the end.
    QVERIFY(refreshed.setCookies().value(0).startsWith("refresh_token="));

    const Reply servers = m_client->call("GET", url(QStringLiteral("/secure/servers")), {}, {{"Authorization", token}});
    QCOMPARE(servers.status, 200);
    QVERIFY(servers.json()["data"].is_array());

    const Reply noCookie = m_client->call("POST", url(QStringLiteral("/user/refresh-access-token")));
    QCOMPARE(noCookie.status, 401);
    QVERIFY(noCookie.json()["message"].is_string());
}

void TestLocalService::secureNeedsAValidToken_data()
{
    QTest::addColumn<QByteArray>("authorization");
    // An empty value stands for no Authorization header at all, not for an empty one.
    QTest::newRow("none") << QByteArray();
    QTest::newRow("unknown") << QByteArray("not-a-token");
    // Only the prefix is given here; the test appends the token of a real log-in, so the word in
    // front is the one thing wrong with the header.
    QTest::newRow("scheme word in front") << QByteArray("Bearer ");
}

void TestLocalService::secureNeedsAValidToken()
{
    QFETCH(QByteArray, authorization);
    QByteArray header = authorization;
    if (authorization == "Bearer ")
        header += QByteArray::fromStdString(logIn().json()["data"]["access_token"].get<std::string>());
    QList<QPair<QByteArray, QByteArray>> headers;
    if (!header.isEmpty())
        headers.append({"Authorization", header});
    // The second path has no route. It must answer 401 as well, not 404, which shows that the
    // token is checked before the route is looked up.
    for (const QString &path : {QStringLiteral("/secure/servers"), QStringLiteral("/secure/no/such/route")}) {
        const Reply reply = m_client->call("GET", url(path), {}, headers);
        QCOMPARE(reply.status, 401);
        QVERIFY(reply.json()["message"].is_string());
    }
}

// Sets up a server of the signed-in user, a server of somebody else and a shared asset, each with
// a blob. Cookies issued for one of these must open that one and nothing else.
void TestLocalService::signedCookiesGrantOnlyTheirPath()
{
    ServerRecord &mine = m_service.state().servers.create(QStringLiteral("Mine"), m_userId);
    ServerRecord &other = m_service.state().servers.create(QStringLiteral("Other"), QStringLiteral("someone-else"));
    const QString mineKey = QStringLiteral("media/server/") + mine.id + QStringLiteral("/clip.bin");
    const QString otherKey = QStringLiteral("media/server/") + other.id + QStringLiteral("/clip.bin");
    m_service.state().blobs.put(mineKey, "mine-bytes", "application/octet-stream");
    m_service.state().blobs.put(otherKey, "other-bytes", "application/octet-stream");
    m_service.state().blobs.put(QStringLiteral("assets/logo.bin"), "logo", "application/octet-stream");
    const QByteArray token = QByteArray::fromStdString(logIn().json()["data"]["access_token"].get<std::string>());

    // Without cookies even the owner's file is refused, so the 200 further down is due to the
    // cookies alone.
    QCOMPARE(m_client->call("GET", url(QLatin1Char('/') + mineKey)).status, 403);

    const Reply issued = m_client->call("GET", url(QStringLiteral("/secure/servers/") + mine.id + QStringLiteral("/cloudfront-signed-cookie")),
                                        {}, {{"Authorization", token}});
    QCOMPARE(issued.status, 200);
    QVERIFY(issued.json()["exp"].is_string());
    const QList<QByteArray> setCookies = issued.setCookies();
    // The policy, its signature and the key pair id; a media request needs them together.
    QCOMPARE(setCookies.size(), 3);
    for (const QByteArray &cookie : setCookies)
        QVERIFY2(cookie.contains("; Domain=localhost; Path=/media/server/" + mine.id.toLatin1() + "/;"), cookie);
    const QByteArray cookie = cookieHeader(setCookies);

    const Reply ok = m_client->call("GET", url(QLatin1Char('/') + mineKey), {}, {{"Cookie", cookie}});
    QCOMPARE(ok.status, 200);
    QCOMPARE(ok.body, QByteArray("mine-bytes"));
    // "mine-bytes" has ten bytes, numbered from 0, so an open range from 5 leaves the last five,
    // "bytes", as partial content.
    const Reply ranged = m_client->call("GET", url(QLatin1Char('/') + mineKey), {}, {{"Cookie", cookie}, {"Range", "bytes=5-"}});
    QCOMPARE(ranged.status, 206);
    QCOMPARE(ranged.body, QByteArray("bytes"));

    // A browser would not send the cookies to these paths. The client here sends whatever it is
    // given, so the refusal has to come from the service comparing the policy with the path.
    QCOMPARE(m_client->call("GET", url(QLatin1Char('/') + otherKey), {}, {{"Cookie", cookie}}).status, 403);
    QCOMPARE(m_client->call("GET", url(QStringLiteral("/assets/logo.bin")), {}, {{"Cookie", cookie}}).status, 403);
    // Puts one character in front of the signature and leaves the policy alone, so only the
    // signature check can refuse the request.
    QByteArray tampered = cookie;
    tampered.replace("CloudFront-Signature=", "CloudFront-Signature=x");
    QCOMPARE(m_client->call("GET", url(QLatin1Char('/') + mineKey), {}, {{"Cookie", tampered}}).status, 403);

    // 403 and not 401: the token is valid, but its user does not belong to this server.
    QCOMPARE(m_client->call("GET", url(QStringLiteral("/secure/servers/") + other.id + QStringLiteral("/cloudfront-signed-cookie")),
                            {}, {{"Authorization", token}}).status, 403);

    // Assets belong to no server, so being signed in is enough to get their cookies.
    const Reply assets = m_client->call("GET", url(QStringLiteral("/secure/assets/cloudfront-signed-cookie")), {},
                                        {{"Authorization", token}});
    QCOMPARE(assets.status, 200);
    QVERIFY(assets.setCookies().value(0).contains("; Path=/assets/;"));
    const Reply logo = m_client->call("GET", url(QStringLiteral("/assets/logo.bin")), {}, {{"Cookie", cookieHeader(assets.setCookies())}});
    QCOMPARE(logo.status, 200);
    QCOMPARE(logo.body, QByteArray("logo"));
}

// Both rows reach the same service. As the client checks the host in the TLS handshake, the
// certificate has to be valid for the name and for the address.
void TestLocalService::signedCookiesAreForTheHostAsked_data()
{
    QTest::addColumn<QString>("host");
    QTest::newRow("name") << QStringLiteral("localhost");
    QTest::newRow("address") << QStringLiteral("127.0.0.1");
}

// A client drops a cookie for another host than the one it asked, so every card would spin.
void TestLocalService::signedCookiesAreForTheHostAsked()
{
    QFETCH(QString, host);
    ServerRecord &mine = m_service.state().servers.create(QStringLiteral("Mine"), m_userId);
    // Built by hand because baseUrl() names one host only, and the row decides which is asked.
    const QString base = QStringLiteral("https://%1:%2").arg(host).arg(m_service.port());
    const QByteArray token = QByteArray::fromStdString(logIn().json()["data"]["access_token"].get<std::string>());
    for (const QString &path : {QStringLiteral("/secure/assets/cloudfront-signed-cookie"),
                                QStringLiteral("/secure/servers/") + mine.id + QStringLiteral("/cloudfront-signed-cookie")}) {
        const Reply issued = m_client->call("GET", base + path, {}, {{"Authorization", token}});
        QCOMPARE(issued.status, 200);
        QCOMPARE(issued.setCookies().size(), 3);
        // Checks just the start of the path, since the two routes grant different ones: /assets/
        // and the folder of the server.
        for (const QByteArray &cookie : issued.setCookies())
            QVERIFY2(cookie.contains("; Domain=" + host.toLatin1() + "; Path=/"), cookie);
    }
}

// Goes through the kinds of fault one after another on the same path. Each step must leave no rule
// behind, either by a limited count or by clear(), or the next step would meet the wrong fault.
void TestLocalService::faultsDelayFailAndDrop()
{
    const QString path = QStringLiteral("/user/forgot-password");
    const QByteArray body = R"({"email":"tester@corvalen.test","stage":1})";

    // The final 1 limits the rule to one request, so the second post gets the normal answer.
    m_service.faults().failWith(path, 503, R"({"message":"down"})", 1);
    const Reply failed = m_client->call("POST", url(path), body);
    QCOMPARE(failed.status, 503);
    QCOMPARE(text(failed.json()["message"]), QStringLiteral("down"));
    QCOMPARE(m_client->call("POST", url(path), body).status, 200);

    // The network stack resends once on a fresh connection after a drop, so drop until cleared.
    m_service.faults().drop(QStringLiteral("/user/"), -1, FaultRule::Match::Prefix);
    const Reply dropped = m_client->call("POST", url(path), body);
    // No response headers came, so the client reports status 0; the error check tells this from a
    // reply that simply lacks a status.
    QCOMPARE(dropped.status, 0);
    QVERIFY(dropped.error != QNetworkReply::NoError);
    m_service.faults().clear();

    // A client that gives up while its answer is delayed leaves the service unharmed.
    m_service.faults().delay(path, std::chrono::milliseconds(300), 1);
    {
        // A separate manager and request, because the abort needs a transfer timeout, which the
        // shared client does not set. At 100 ms it ends well before the 300 ms delay.
        QNetworkAccessManager nam;
        QNetworkRequest request{QUrl(url(path))};
        QSslConfiguration tls = QSslConfiguration::defaultConfiguration();
        tls.addCaCertificates(QSslCertificate::fromData(m_service.caCertificatePem()));
        request.setSslConfiguration(tls);
        request.setTransferTimeout(100);
        QNetworkReply *reply = nam.post(request, body);
        QSignalSpy finished(reply, &QNetworkReply::finished);
        QVERIFY(finished.wait(5000));
        QCOMPARE(reply->error(), QNetworkReply::OperationCanceledError);
        delete reply;
    }
    // The service still holds the delayed answer after the client has gone. Waiting for the count
    // to reach zero shows that it got past the closed connection, and keeps that answer out of the
    // counts below.
    QTRY_COMPARE(m_service.waitingAnswers(), 0);

    m_service.faults().delay(path, std::chrono::milliseconds(400));
    QElapsedTimer timer;
    // Started before the request, so the measured time includes the whole delay. Only the lower
    // limit is checked, as a busy machine may take any time longer.
    timer.start();
    QCOMPARE(m_client->call("POST", url(path), body).status, 200);
    QVERIFY(timer.elapsed() >= 400);
    m_service.faults().clear();
    // Cleared rules hold nothing: this answer would not come otherwise.
    m_service.faults().hold(path);
    m_service.faults().clear();
    QCOMPARE(m_client->call("POST", url(path), body).status, 200);

    // A held answer waits for its release however long that takes; other answers go on meanwhile.
    m_service.faults().hold(path, 1);
    // The shared client blocks until its reply is in, so the request to be held needs a manager of
    // its own and is sent without waiting.
    QNetworkAccessManager nam;
    QNetworkRequest request{QUrl(url(path))};
    QSslConfiguration tls = QSslConfiguration::defaultConfiguration();
    tls.addCaCertificates(QSslCertificate::fromData(m_service.caCertificatePem()));
    request.setSslConfiguration(tls);
    request.setHeader(QNetworkRequest::ContentTypeHeader, "application/json");
    // Declared after its manager, so the reply is destroyed first; the other way round the manager
    // would delete it as its child and this pointer would delete it again.
    std::unique_ptr<QNetworkReply> held(nam.post(request, body));
    // Wait until this request has used up the rule's single hold. Otherwise the next post could
    // arrive first and be held in its place, and the shared client would wait in vain.
    QTRY_COMPARE(m_service.heldAnswers(), 1);
    QCOMPARE(m_client->call("POST", url(path), body).status, 200);
    QVERIFY(!held->isFinished());
    // Held answers count as waiting too, which is why both counts must return to zero after the
    // release.
    QCOMPARE(m_service.waitingAnswers(), 1);
    m_service.releaseHeldAnswers();
    QSignalSpy finished(held.get(), &QNetworkReply::finished);
    // The reply may be finished before the spy exists, and the spy would then wait for a signal
    // already sent; isFinished() covers that case.
    QVERIFY(held->isFinished() || finished.wait(10000));
    QCOMPARE(held->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(), 200);
    QCOMPARE(m_service.heldAnswers(), 0);
    QCOMPARE(m_service.waitingAnswers(), 0);
    // Eight posts to this path are made above, and the network stack may resend the dropped one,
    // so the log is held to a minimum and not to an exact number.
    QVERIFY(m_service.requestLog().count("POST", path) >= 7);
}

void TestLocalService::servesFilesSetByTests()
{
    m_service.serveFile(QStringLiteral("/windows/latest.json"), R"({"version":"9.0.0"})", "application/json");
    const Reply manifest = m_client->call("GET", url(QStringLiteral("/windows/latest.json")));
    QCOMPARE(manifest.status, 200);
    QCOMPARE(manifest.header("content-type"), QByteArray("application/json"));
    QCOMPARE(manifest.body, QByteArray(R"({"version":"9.0.0"})"));
    // A neighbour of the served file is not found: serveFile() sets one path, not a folder.
    QCOMPARE(m_client->call("GET", url(QStringLiteral("/windows/other.exe"))).status, 404);
}

void TestLocalService::executablePrintsWhereItListens()
{
    QTemporaryDir dir;
    QProcess process;
    const QString caFile = dir.filePath(QStringLiteral("ca.pem"));
    // The build defines the macro as the path of the executable. The process writes its CA to the
    // given file, as this test has no other way to learn it.
    process.start(QStringLiteral(LOCAL_SERVICE_EXECUTABLE), {QStringLiteral("--ca-out"), caFile, QStringLiteral("--no-sample-data")});
    QVERIFY(process.waitForStarted());
    // The line doubles as the sign that the process is ready: the port is read from it, and the CA
    // file is expected to be complete by then.
    QTRY_VERIFY_WITH_TIMEOUT(process.canReadLine(), 10000);
    const QString line = QString::fromUtf8(process.readLine()).trimmed();
    static const QRegularExpression listening(QStringLiteral("^Local service listening on https://localhost:(\\d+)$"));
    const auto match = listening.match(line);
    QVERIFY2(match.hasMatch(), qPrintable(line));

    QFile ca(caFile);
    QVERIFY(ca.open(QIODevice::ReadOnly));
    // This process has a CA of its own, which the shared client does not trust.
    Client client(ca.readAll());
    const Reply reply = client.call("POST", QStringLiteral("https://localhost:%1/user/forgot-password").arg(match.captured(1)),
                                    R"({"email":"x@y.z","stage":1})");
    QCOMPARE(reply.status, 200);
    const Reply manifest = client.call("GET", QStringLiteral("https://localhost:%1/windows/latest.json").arg(match.captured(1)));
    QCOMPARE(manifest.status, 404);  // started without sample data
    // Ending it hard is enough here, since everything the test needs has been read.
    process.kill();
    process.waitForFinished();
}

void TestLocalService::serverLogHoldsNoSecrets()
{
    g_logged.clear();
    // Turns on all messages of Qt's HTTP server, the debug ones included, so that whatever it
    // writes about a request is searched too.
    QLoggingCategory::setFilterRules(QStringLiteral("qt.httpserver*=true"));
    g_previousHandler = qInstallMessageHandler(recordLog);
    const QList<QByteArray> secrets = sendSecrets(*m_client, m_service.baseUrl());
    // Handler and rules are put back before the first check: a failing QVERIFY returns at once and
    // would leave both in place for the tests that follow.
    qInstallMessageHandler(g_previousHandler);
    QLoggingCategory::setFilterRules({});
    QVERIFY(!secrets.isEmpty());
    for (const QByteArray &secret : secrets)
        QVERIFY2(!g_logged.contains(QString::fromLatin1(secret)), qPrintable(g_logged));
}

void TestLocalService::executableLogHoldsNoSecrets()
{
    QTemporaryDir dir;
    const QString caFile = dir.filePath(QStringLiteral("ca.pem"));
    QProcess process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // Filter rules set in this process do not reach another one, so the child gets them through
    // its environment.
    environment.insert(QStringLiteral("QT_LOGGING_RULES"), QStringLiteral("qt.httpserver*=true"));
    process.setProcessEnvironment(environment);
    process.start(QStringLiteral(LOCAL_SERVICE_EXECUTABLE), {QStringLiteral("--ca-out"), caFile, QStringLiteral("--no-sample-data")});
    QVERIFY(process.waitForStarted());
    QTRY_VERIFY_WITH_TIMEOUT(process.canReadLine(), 10000);
    const QString port = QString::fromUtf8(process.readLine()).trimmed().section(QLatin1Char(':'), -1);
    QFile ca(caFile);
    QVERIFY(ca.open(QIODevice::ReadOnly));
    Client client(ca.readAll());
    const QList<QByteArray> secrets = sendSecrets(client, QStringLiteral("https://localhost:") + port);
    // The process must have ended before its error output is read, or lines written late would
    // escape the search.
    process.terminate();
    QVERIFY(process.waitForFinished());
    QVERIFY(!secrets.isEmpty());
    const QByteArray logged = process.readAllStandardError();
    for (const QByteArray &secret : secrets)
        QVERIFY2(!logged.contains(secret), logged.constData());
}

// An empty folder as PATH hides ffmpeg from the service, and a fresh temporary folder passed to
// start() holds nothing made in an earlier run, so the sample data has to do without it.
void TestLocalService::sampleDataStartsWithoutFfmpeg()
{
    QTemporaryDir emptyPath;
    QTemporaryDir cache;
    const QByteArray path = qgetenv("PATH");
    qputenv("PATH", emptyPath.path().toLocal8Bit());
    LocalService seeded;
    const bool started = seeded.start(LocalService::Options{0, true, cache.path()});
    // Restored before the result is checked, because a failing QVERIFY would return and leave this
    // process with the empty PATH.
    qputenv("PATH", path);
    QVERIFY(started);

    Client client(seeded.caCertificatePem());
    const Reply login = client.call("POST", seeded.baseUrl() + QStringLiteral("/user/log-in"),
                                    R"({"email":"demo@corvalen.test","password":"corvalen-demo"})");
    QCOMPARE(login.status, 200);
    const QByteArray token = QByteArray::fromStdString(login.json()["data"]["access_token"].get<std::string>());
    const Json servers = client.call("GET", seeded.baseUrl() + QStringLiteral("/secure/servers"), {}, {{"Authorization", token}}).json()["data"];
    // Film Club, Field Recordings, Pixel Garden, Archive, Test Pictures, Town Square and Test Clips.
    QCOMPARE(servers.size(), size_t(7));
    // Drawn pictures are there; ffmpeg-made videos and audio are left out.
    QVERIFY(!servers[0]["media_ids"]["server-image"].empty());
    // The key is there with an empty list: media that could not be made is left out, while the
    // shape of the answer stays the same.
    QVERIFY(servers[0]["media_ids"]["server-video"].empty());
    QVERIFY(servers[0]["banner_url"].is_string());
    // The server to scroll keeps its thousand items, all pictures then.
    QVERIFY(servers[3]["server_name"] == "Archive");
    QCOMPARE(servers[3]["media_ids"]["server-image"].size(), size_t(1000));
    QVERIFY(servers[3]["media_ids"]["server-video"].empty());
    // Its thumbnails are drawn as they are read, each a picture of thumbnail size in its format.
    for (const int index : {0, 1}) {
        const QString id = QString::fromStdString(servers[3]["media_ids"]["server-image"][index].get<std::string>());
        const MediaRecord *media = seeded.state().media.byId(id);
        // Guards the dereference below: the lookup may find no record, and a record may have no
        // thumbnail.
        QVERIFY(media && media->thumbnailS3Key);
        const auto thumbnail = seeded.state().blobs.get(*media->thumbnailS3Key);
        QVERIFY(thumbnail);
        QVERIFY(thumbnail->contentType == "image/jpeg" || thumbnail->contentType == "image/webp");
        // The format is detected from the bytes themselves. Data that cannot be decoded gives a
        // null image of size 0 x 0, so this one comparison covers both a broken picture and a
        // wrong size.
        QCOMPARE(QImage::fromData(thumbnail->data()).size(), QSize(480, 270));
    }
}

// A core application provides the event loop that the network calls need, and drawing into a
// QImage needs no display, so the tests also run on a machine without one.
QTEST_GUILESS_MAIN(TestLocalService)
#include "tst_local_service.moc"
