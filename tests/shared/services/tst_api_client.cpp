/*
 * Drives the API client, the token refresh and the account services against the fixture's service,
 * then checks what that service logged and what the secure storage holds. The cookie jar, the
 * storage and the refresh service are shared by the whole process, so init() empties them before
 * each slot, along with the service's faults and log. Tests that need a user call signIn(), which
 * clears the log again, so counts start after the log-in. Faults set on the service make its
 * answers fail, wait or vanish.
 */
#include <QLoggingCategory>
#include <QNetworkAccessManager>
#include <QProcess>
#include <QSignalSpy>
#include <QTest>
#include <QCoroProcess>

#include "features/auth/services/account_services.h"
#include "features/auth/services/refresh_access_token_service.h"
#include "shared/services/api_client.h"
#include "shared/services/api_request_service.h"
#include "shared/services/cookies/persistent_cookie_jar.h"
#include "shared/services/http/http_client.h"
#include "shared/services/secure_storage.h"
#include "support/await_task.h"
#include "support/service_fixture.h"

using namespace std::chrono_literals;

namespace {

const QString kServers = QStringLiteral("/secure/servers");
const QString kRefresh = QStringLiteral("/user/refresh-access-token");

// Accepts whatever object the reply holds, as these tests look at the status and not at the data.
int anyObject(const JsonObject &) { return 0; }

// A missing token becomes an empty string, so tests can compare it directly or ask isEmpty().
QString storedToken() { return awaitTask(SecureStorage::instance().read(QStringLiteral("access_token"))).value_or(QString()); }

// The request used throughout to reach a "/secure" path, where a 401 leads to a refresh. The
// service object lives in the coroutine's frame and so lasts until the reply is in. An error reply
// arrives as an HttpError thrown from the await.
QCoro::Task<int> getServers()
{
    ApiRequestService api;
    const auto response = co_await api.get<int>(kServers, &anyObject);
    co_return response.statusCode;
}

} // namespace

class TestApiClient : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();

    void logInStoresTheRefreshCookie();
    void userRequestsNeverCarryTheToken();
    void unauthorizedIsRefreshedAndRepeatedOnce();
    void concurrentUnauthorizedShareOneRefresh();
    void failedRefreshLeavesTokenAndCookies();
    void repeatAnsweredUnauthorizedReachesTheCaller();
    void otherErrorsAreNotRetried();
    void refreshOutcomes_data();
    void refreshOutcomes();
    void refreshWithoutStoredTokenSendsNoAuthorization();
    void refreshJoinsTheOneInFlight();
    void signOutDuringRefreshWins();
    void replyMessageAndErrorText();
    void timeoutFailsTheRequest();
    void cancelAllEndsWaitingRequestsWithoutTheInterceptors();
    void accountEndpointsSendTheirBodies();
    void restartedProcessRestoresTheSignIn();

private:
    QString signIn();
    ServiceFixture m_fixture;
    // Counts up over the whole run, as the service is started once and shared by the slots; each
    // sign-in gets an account of its own.
    int m_users = 0;
};

void TestApiClient::initTestCase() { m_fixture.start(); }

void TestApiClient::init()
{
    awaitTask(ApiClient::cookieJar()->deleteAll());
    awaitTask(SecureStorage::instance().remove(QStringLiteral("access_token")));
    // A timer left running by an earlier slot could send a refresh of its own in the middle of a
    // test that counts requests.
    RefreshAccessTokenService::instance().stopProactiveTimer();
    m_fixture.service().faults().clear();
    m_fixture.service().requestLog().clear();
}

QString TestApiClient::signIn()
{
    const QString email = QStringLiteral("user%1@corvalen.test").arg(++m_users);
    m_fixture.service().addUser(email, QStringLiteral("user%1").arg(m_users), QStringLiteral("correct horse"));
    const QString token = m_fixture.signIn(email, QStringLiteral("correct horse"));
    // Drops the log-in request, so entry 0 of the log is the first request of the test itself.
    m_fixture.service().requestLog().clear();
    return token;
}

void TestApiClient::logInStoresTheRefreshCookie()
{
    signIn();
    const QString host = QStringLiteral("localhost");
    // The index is a JSON list of the hosts that have cookies; each host then has an entry of its
    // own under its name.
    QCOMPARE(awaitTask(SecureStorage::instance().read(QStringLiteral("cookie_.index"))),
             QStringLiteral("[\"localhost\"]"));
    const QString entry = *awaitTask(SecureStorage::instance().read(QStringLiteral("cookie_") + host));
    // The entry maps path to cookie name to the cookie's text, which ends in "_crt=" and digits.
    // Token and times change with each run, hence a pattern. It is anchored at both ends, so a
    // second path or cookie in the entry would fail it.
    static const QRegularExpression layout(QStringLiteral(
        "^\\{\"/user\":\\{\"refresh_token\":\"refresh_token=[^;\"]+; Expires=[A-Z][a-z]{2}, \\d{2} [A-Z][a-z]{2} \\d{4} "
        "\\d{2}:\\d{2}:\\d{2} GMT; Max-Age=\\d+; Path=/user; Secure; HttpOnly;_crt=\\d+\"\\}\\}$"));
    QVERIFY2(layout.match(entry).hasMatch(), qPrintable(entry));

    // The cookie has the path "/user", which covers the refresh address, so the jar must offer it
    // here.
    const auto cookies = awaitTask(ApiClient::cookieJar()->cookiesFor(QUrl(ApiClient::apiBaseUrl() + kRefresh)));
    QCOMPARE(cookies.size(), 1);
    QCOMPARE(cookies.first().name, QStringLiteral("refresh_token"));
}

void TestApiClient::userRequestsNeverCarryTheToken()
{
    signIn();
    ForgotPasswordService forgot;
    awaitTask(forgot.forgotPassword(QStringLiteral("someone@corvalen.test")));
    QCOMPARE(awaitTask(getServers()), 200);
    // Entry 0 is the forgotten-password request and entry 1 the one to "/secure". The token is
    // stored during both, so its absence from the first is a choice by path and not for want of a
    // token.
    const auto &log = m_fixture.service().requestLog().entries();
    QCOMPARE(log.size(), 2);
    QVERIFY(!log[0].hasHeader("authorization"));
    QCOMPARE(log[1].header("authorization"), storedToken().toUtf8());
    // The refresh cookie's path keeps it away from "/secure".
    QVERIFY(!log[1].header("cookie").contains("refresh_token"));
}

void TestApiClient::unauthorizedIsRefreshedAndRepeatedOnce()
{
    const QString oldToken = signIn();
    m_fixture.service().expireAccessTokens();
    QCOMPARE(awaitTask(getServers()), 200);

    const auto &log = m_fixture.service().requestLog().entries();
    // The refused request, the refresh and the repeat, in that order.
    QCOMPARE(log.size(), 3);
    QCOMPARE(log[0].path, kServers);
    QCOMPARE(log[0].header("authorization"), oldToken.toUtf8());
    QCOMPARE(log[1].path, kRefresh);
    // The refresh still carries the expired token next to the refresh cookie, and has no body.
    QCOMPARE(log[1].header("authorization"), oldToken.toUtf8());
    QVERIFY(log[1].header("cookie").startsWith("refresh_token="));
    QVERIFY(log[1].body.isEmpty());
    QCOMPARE(log[2].path, kServers);
    QVERIFY(storedToken() != oldToken);
    // The repeat has to take the token from the refresh. Sending the first request again with its
    // old header would only earn another 401.
    QCOMPARE(log[2].header("authorization"), storedToken().toUtf8());
    QVERIFY(RefreshAccessTokenService::instance().isProactiveTimerActive());
}

void TestApiClient::concurrentUnauthorizedShareOneRefresh()
{
    signIn();
    m_fixture.service().expireAccessTokens();
    // The refresh is held until all three have had their 401, so each of them joins it.
    m_fixture.service().faults().hold(kRefresh);
    // Watches the client's own network manager. A held refresh has not finished and does not
    // count, so three signals mean that the three requests have been refused.
    QSignalSpy replies(ApiClient::httpClient()->findChild<QNetworkAccessManager *>(), &QNetworkAccessManager::finished);
    auto first = getServers();
    auto second = getServers();
    auto third = getServers();
    QTRY_COMPARE(replies.count(), 3);
    QTRY_COMPARE(m_fixture.service().heldAnswers(), 1);
    m_fixture.service().faults().clear();
    m_fixture.service().releaseHeldAnswers();
    // The tasks have been running since they were called; this only gathers their results into one
    // task that can be awaited.
    const auto statuses = awaitTask([&]() -> QCoro::Task<QList<int>> {
        const int a = co_await first;
        const int b = co_await second;
        const int c = co_await third;
        co_return QList<int>{a, b, c};
    }());
    QCOMPARE(statuses, QList<int>({200, 200, 200}));
    QCOMPARE(m_fixture.service().requestLog().count("POST", kRefresh), 1);
    // Three refused requests and three repeats, with the single refresh between them.
    QCOMPARE(m_fixture.service().requestLog().count("GET", kServers), 6);
}

void TestApiClient::failedRefreshLeavesTokenAndCookies()
{
    const QString token = signIn();
    // Takes in the whole storage, the access token and cookie index included, and not only the
    // cookies.
    const auto cookiesBefore = awaitTask(SecureStorage::instance().readAll());
    m_fixture.service().expireAccessTokens();
    m_fixture.service().faults().failWith(kRefresh, 401, R"({"message":"Invalid or expired refresh token."})");

    try {
        awaitTask(getServers());
        // Reached only if no exception came; without it, a request that wrongly succeeded would
        // pass the test.
        QFAIL("the 401 should reach the caller");
    } catch (const HttpError &error) {
        QCOMPARE(error.statusCode(), 401);
        // The caller gets the error of its own request, not that of the refresh it never asked
        // for.
        QCOMPARE(error.request().path, kServers);
    }
    QCOMPARE(storedToken(), token);
    QCOMPARE(awaitTask(SecureStorage::instance().readAll()), cookiesBefore);
    // Without a new token there is nothing to repeat the request with, so it was sent once.
    QCOMPARE(m_fixture.service().requestLog().count("GET", kServers), 1);
}

void TestApiClient::repeatAnsweredUnauthorizedReachesTheCaller()
{
    signIn();
    // Two faults for one use each, consumed in order: the request gets "first" and its repeat
    // "second". The refresh between them has no fault and succeeds.
    m_fixture.service().faults().failWith(kServers, 401, R"({"message":"first"})", 1);
    m_fixture.service().faults().failWith(kServers, 401, R"({"message":"second"})", 1);
    try {
        awaitTask(getServers());
        QFAIL("the repeat's 401 should reach the caller");
    } catch (const HttpError &error) {
        QCOMPARE(error.statusCode(), 401);
        // The message tells which of the two 401 replies was passed on: the later one.
        QCOMPARE(error.replyMessage(), QStringLiteral("second"));
    }
    // One refresh and two requests: the second 401 does not start another round, which could
    // otherwise go on without end.
    QCOMPARE(m_fixture.service().requestLog().count("POST", kRefresh), 1);
    QCOMPARE(m_fixture.service().requestLog().count("GET", kServers), 2);
}

void TestApiClient::otherErrorsAreNotRetried()
{
    signIn();
    // A 401 from "/user" is never refreshed; a 403 from "/secure" neither.
    m_fixture.service().faults().failWith(QStringLiteral("/user/log-in"), 401, R"({"message":"no"})");
    m_fixture.service().faults().failWith(kServers, 403, R"({"message":"forbidden"})");
    LogInService logIn;
    QVERIFY_THROWS_EXCEPTION(HttpError, awaitTask(logIn.logIn(QStringLiteral("a@b.c"), QStringLiteral("x"))));
    QVERIFY_THROWS_EXCEPTION(HttpError, awaitTask(getServers()));
    QCOMPARE(m_fixture.service().requestLog().count("POST", kRefresh), 0);
    // One entry for each of the two requests, so neither was repeated.
    QCOMPARE(m_fixture.service().requestLog().entries().size(), 2);
}

void TestApiClient::refreshOutcomes_data()
{
    // The fault's status and body stand in for the refresh reply; the last two columns say whether
    // the token is taken and whether a failure line is logged. Missing or null data or token is a
    // quiet no. A value of the wrong type, or the 401, is logged. A 201 is not accepted even with
    // a good token in it.
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<bool>("refreshed");
    QTest::addColumn<bool>("logged");
    QTest::newRow("200 with a token") << 200 << QByteArray(R"({"data":{"access_token":"fresh"}})") << true << false;
    QTest::newRow("200 with null data") << 200 << QByteArray(R"({"data":null})") << false << false;
    QTest::newRow("200 without data") << 200 << QByteArray(R"({"message":"ok"})") << false << false;
    QTest::newRow("200 with null token") << 200 << QByteArray(R"({"data":{"access_token":null}})") << false << false;
    QTest::newRow("200 with data as text") << 200 << QByteArray(R"({"data":"fresh"})") << false << true;
    QTest::newRow("200 with a numeric token") << 200 << QByteArray(R"({"data":{"access_token":5}})") << false << true;
    QTest::newRow("201 with a token") << 201 << QByteArray(R"({"data":{"access_token":"fresh"}})") << false << false;
    QTest::newRow("401") << 401 << QByteArray(R"({"message":"Invalid or expired refresh token."})") << false << true;
}

void TestApiClient::refreshOutcomes()
{
    QFETCH(int, status);
    QFETCH(QByteArray, body);
    QFETCH(bool, refreshed);
    QFETCH(bool, logged);
    const QString token = signIn();
    m_fixture.service().faults().failWith(kRefresh, status, body, 1);

    bool sawFailureLine = false;
    // A message handler is a plain function pointer, so the lambda cannot capture. The static
    // pointer gives it a way to this run's flag and is set anew for each row.
    static bool *seen = nullptr;
    seen = &sawFailureLine;
    const auto previous = qInstallMessageHandler([](QtMsgType, const QMessageLogContext &, const QString &text) {
        if (text.startsWith(QStringLiteral("Token refresh failed: ")))
            *seen = true;
    });
    // Switches on the debug output of the refresh category, without which the failure line might
    // not reach the handler.
    QLoggingCategory::setFilterRules(QStringLiteral("corvalen.auth.refresh.debug=true"));
    const bool result = awaitTask(RefreshAccessTokenService::instance().refreshToken());
    // Put back before the checks, because a failing check returns at once and the handler would go
    // on writing through a pointer to a dead local.
    qInstallMessageHandler(previous);

    QCOMPARE(result, refreshed);
    QCOMPARE(sawFailureLine, logged);
    // Without a usable token in the reply the old one stays; it is not cleared.
    QCOMPARE(storedToken(), refreshed ? QStringLiteral("fresh") : token);
    QCOMPARE(RefreshAccessTokenService::instance().isProactiveTimerActive(), refreshed);
}

void TestApiClient::refreshWithoutStoredTokenSendsNoAuthorization()
{
    signIn();
    // Only the token goes and the refresh cookie stays, which must be enough for the refresh to
    // succeed.
    awaitTask(SecureStorage::instance().remove(QStringLiteral("access_token")));
    QVERIFY(awaitTask(RefreshAccessTokenService::instance().refreshToken()));
    const auto refreshes = m_fixture.service().requestLog().matching("POST", kRefresh);
    QCOMPARE(refreshes.size(), 1);
    // The header has to be left out altogether, not sent with an empty value.
    QVERIFY(!refreshes.first().hasHeader("authorization"));
}

void TestApiClient::refreshJoinsTheOneInFlight()
{
    signIn();
    // Keeps the first refresh waiting long enough for the second call to find it in flight.
    m_fixture.service().faults().delay(kRefresh, 200ms, 1);
    auto &service = RefreshAccessTokenService::instance();
    auto first = service.refreshToken();
    auto second = service.refreshToken();
    const auto results = awaitTask([&]() -> QCoro::Task<QList<bool>> {
        const bool a = co_await first;
        const bool b = co_await second;
        co_return QList<bool>{a, b};
    }());
    QCOMPARE(results, QList<bool>({true, true}));
    // Two callers and two results, but a single request on the wire.
    QCOMPARE(m_fixture.service().requestLog().count("POST", kRefresh), 1);
    // A call after it finished starts a new refresh.
    QVERIFY(awaitTask(service.refreshToken()));
    QCOMPARE(m_fixture.service().requestLog().count("POST", kRefresh), 2);
}

void TestApiClient::signOutDuringRefreshWins()
{
    signIn();
    m_fixture.service().faults().hold(kRefresh, 1);
    auto refresh = RefreshAccessTokenService::instance().refreshToken();
    // Waits until the refresh has reached the service and its answer is held. The sign-out below
    // then falls between request and answer.
    QTRY_COMPARE(m_fixture.service().heldAnswers(), 1);
    awaitTask([]() -> QCoro::Task<void> {
        co_await SecureStorage::instance().remove(QStringLiteral("access_token"));
        co_await ApiClient::cookieJar()->deleteAll();
        RefreshAccessTokenService::instance().stopProactiveTimer();
    }());
    m_fixture.service().releaseHeldAnswers();
    // The answer comes after the sign-out. Were it still applied, it would store a token and a
    // cookie and sign the user in again, so the refresh must report failure and leave nothing
    // behind.
    QVERIFY(!awaitTask(std::move(refresh)));
    QVERIFY(storedToken().isEmpty());
    // The prefix covers the index as well as the hosts' entries, so not even an empty index may
    // return.
    for (const auto &[key, value] : awaitTask(SecureStorage::instance().readAll()))
        QVERIFY2(!key.startsWith(QStringLiteral("cookie_")), qPrintable(key));
    QVERIFY(!RefreshAccessTokenService::instance().isProactiveTimerActive());
}

void TestApiClient::replyMessageAndErrorText()
{
    LogInService logIn;
    try {
        awaitTask(logIn.logIn(QStringLiteral("nobody@corvalen.test"), QStringLiteral("hunter2-secret")));
        QFAIL("log-in should fail");
    } catch (const HttpError &error) {
        QCOMPARE(error.statusCode(), 401);
        QCOMPARE(error.replyMessage(), QStringLiteral("Invalid email or password."));
        // The text names the method, path and status, but nothing from the request's body: neither
        // the password nor the email may appear in it.
        QVERIFY(error.text().contains(QStringLiteral("POST /user/log-in")));
        QVERIFY(error.text().contains(QStringLiteral("401")));
        QVERIFY(!error.text().contains(QStringLiteral("hunter2")));
        QVERIFY(!error.text().contains(QStringLiteral("nobody@")));
    }
}

void TestApiClient::timeoutFailsTheRequest()
{
    signIn();
    m_fixture.service().faults().drop(kServers);
    try {
        awaitTask(getServers());
        QFAIL("a dropped connection should fail the request");
    } catch (const HttpError &error) {
        // Either kind will do, as a dropped connection may be noticed at once or only when the
        // time runs out.
        QVERIFY(error.kind() == HttpError::Kind::Connection || error.kind() == HttpError::Kind::Timeout);
        // No reply arrived, so the error has none to offer, unlike one raised for a status code.
        QVERIFY(!error.response());
    }
}

void TestApiClient::cancelAllEndsWaitingRequestsWithoutTheInterceptors()
{
    // Counts the errors it is shown and answers none of them, so the error itself goes on to the
    // caller.
    struct CountingInterceptor : HttpInterceptor
    {
        int errors = 0;
        QCoro::Task<std::optional<HttpResponse>> onError(HttpError &) override
        {
            ++errors;
            co_return std::nullopt;
        }
    };
    auto counting = std::make_shared<CountingInterceptor>();
    // A client of its own, so that cancelAll() does not touch the shared one that the other slots
    // use.
    HttpClient client(HttpClient::Options{QUrl(m_fixture.service().baseUrl())});
    client.addInterceptor(counting);
    m_fixture.service().faults().hold(kServers, 2);
    HttpRequest request;
    request.method = "GET";
    request.path = kServers;
    std::optional<HttpError::Kind> first, second;
    // Has to be a named local: the coroutine reaches its captures through the lambda object, which
    // must outlive the waiting request. The same holds for request and the two kinds that it
    // refers to.
    const auto run = [&](std::optional<HttpError::Kind> &kind) -> QCoro::Task<void> {
        try {
            co_await client.send(request);
        } catch (const HttpError &error) {
            kind = error.kind();
        }
    };
    auto a = run(first);
    auto b = run(second);
    // Both requests must be waiting at the service, or the cancellation would meet one that is not
    // yet sent.
    QTRY_COMPARE(m_fixture.service().heldAnswers(), 2);

    client.cancelAll();
    // Compared with no wait in between: both callers have to have been told by the time
    // cancelAll() returns.
    QCOMPARE(first, HttpError::Kind::Cancelled);
    QCOMPARE(second, HttpError::Kind::Cancelled);
    QCOMPARE(counting->errors, 0);
    // Lets go of the two held answers, so they do not stay with the service for the next slot.
    m_fixture.service().releaseHeldAnswers();
}

void TestApiClient::accountEndpointsSendTheirBodies()
{
    RegisterService registration;
    // The password has a quote and a letter outside ASCII, so the bodies compared below show how
    // both are encoded.
    const auto registered = awaitTask(registration.registerAccount(
        QStringLiteral("new@corvalen.test"), QStringLiteral("p\"ss wörd"), QStringLiteral("newbie")));
    QVERIFY(!registered.data.message.isEmpty());
    ForgotPasswordService forgot;
    const auto reset = awaitTask(forgot.forgotPassword(QStringLiteral("new@corvalen.test")));
    QVERIFY(!reset.data.message.isEmpty());
    QVERIFY(reset.clockSkew.has_value());
    LogInService logIn;
    const auto loggedIn = awaitTask(logIn.logIn(QStringLiteral("new@corvalen.test"), QStringLiteral("p\"ss wörd")));
    QVERIFY(loggedIn.data.data.has_value());
    QCOMPARE(loggedIn.statusCode, 200);

    const auto &log = m_fixture.service().requestLog().entries();
    // No sign-in came before, so the log holds just the three requests made here.
    QCOMPARE(log.size(), 3);
    QCOMPARE(log[0].body, QByteArray("{\"email\":\"new@corvalen.test\",\"username\":\"newbie\",\"password\":\"p\\\"ss w\xc3\xb6rd\"}"));
    QCOMPARE(log[1].body, QByteArray(R"({"email":"new@corvalen.test","stage":1})"));
    QCOMPARE(log[2].body, QByteArray("{\"email\":\"new@corvalen.test\",\"password\":\"p\\\"ss w\xc3\xb6rd\"}"));
    for (const auto &entry : log)
        QCOMPARE(entry.header("content-type"), QByteArray("application/json"));
}

void TestApiClient::restartedProcessRestoresTheSignIn()
{
    signIn();
    // A second process shares no memory with this one, so it can find the sign-in only in what was
    // stored.
    QProcess probe;
    // Error output joins the normal output, so the failure messages below show both.
    probe.setProcessChannelMode(QProcess::MergedChannels);
    probe.start(QStringLiteral(RESTART_PROBE), {});
    // Awaited and not blocked on, so this process's event loop keeps running while the probe talks
    // to the fixture's service.
    QVERIFY(awaitTask(qCoro(probe).waitForFinished(20000)));
    const QString output = QString::fromUtf8(probe.readAll());
    QVERIFY2(output.contains(QStringLiteral("cookie refresh_token\n")), qPrintable(output));
    // The line break in front asks for a line of its own; a line that merely ends in "refreshed"
    // does not match.
    QVERIFY2(output.contains(QStringLiteral("\nrefreshed\n")), qPrintable(output));
    const auto refreshes = m_fixture.service().requestLog().matching("POST", kRefresh);
    QCOMPARE(refreshes.size(), 1);
    // The cookie the probe sent came from storage, which shows that it was restored and not only
    // listed.
    QVERIFY(refreshes.first().header("cookie").startsWith("refresh_token="));
}

QTEST_GUILESS_MAIN(TestApiClient)
#include "tst_api_client.moc"
