/*
 * Runs SignInRestore::run against the local service and judges it by its result, the requests
 * logged, the keys left in the store and the state of the proactive timer. The store, the cookie
 * jar and RefreshAccessTokenService are shared by the tests, so init empties or stops them first.
 * A test then puts cookies in the jar, by logIn or by hand, and calls storeLastRunState before the
 * restore. That order matters, since storeLastRunState writes the old access token and clears the
 * request log.
 */
#include <QTest>

#include "core/startup/services/sign_in_restore.h"
#include "features/auth/services/account_services.h"
#include "features/auth/services/refresh_access_token_service.h"
#include "shared/services/api_client.h"
#include "shared/services/cookies/persistent_cookie_jar.h"
#include "shared/services/secure_storage.h"
#include "support/await_task.h"
#include "support/service_fixture.h"

namespace {
const QString kRefresh = QStringLiteral("/user/refresh-access-token");
const QString kOldToken = QStringLiteral("token-from-the-last-run");

SecureStorage &store() { return SecureStorage::instance(); }

std::optional<QString> stored(const char *key) { return awaitTask(store().read(QString::fromLatin1(key))); }

QStringList storedKeys()
{
    QStringList keys;
    for (const auto &[key, value] : awaitTask(store().readAll()))
        keys << key;
    return keys;
}

QStringList cookieKeys() { return storedKeys().filter(QRegularExpression(QStringLiteral("^cookie_"))); }
} // namespace

// Start-up's sign-in restore against the local service, over the real client stack.
class TestSignInRestore : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase() { m_fixture.start(); }
    void init();

    void acceptedRefreshCookieRestoresTheSignIn();
    void failedRefreshSignsOut_data();
    void failedRefreshSignsOut();
    void withoutRefreshCookieSignsOutWithoutAsking_data();
    void withoutRefreshCookieSignsOutWithoutAsking();

private:
    void logIn();
    void storeLastRunState();
    void verifySignedOut();

    ServiceFixture m_fixture;
    int m_users = 0;
};

void TestSignInRestore::init()
{
    // The jar is emptied through its own call because it holds cookies in memory too; the loop
    // then removes the keys still in the store.
    awaitTask(ApiClient::cookieJar()->deleteAll());
    for (const QString &key : storedKeys())
        awaitTask(store().remove(key));
    RefreshAccessTokenService::instance().stopProactiveTimer();
    m_fixture.service().faults().clear();
    m_fixture.service().requestLog().clear();
}

// A log-in leaves the API's "refresh_token" cookie in the jar, as the last run would have.
void TestSignInRestore::logIn()
{
    // The counter gives each log-in a user of its own, restore1, then restore2, because init does
    // not remove users from the service.
    const QString email = QStringLiteral("restore%1@corvalen.test").arg(++m_users);
    m_fixture.service().addUser(email, QStringLiteral("restore%1").arg(m_users), QStringLiteral("correct horse"));
    LogInService service;
    awaitTask(service.logIn(email, QStringLiteral("correct horse")));
    QVERIFY(!cookieKeys().isEmpty());
}

void TestSignInRestore::storeLastRunState()
{
    awaitTask(store().write(QStringLiteral("access_token"), kOldToken));
    awaitTask(store().write(QStringLiteral("assets_cloudfront_signed_cookie_header"), QStringLiteral("CloudFront-Policy=p")));
    awaitTask(store().write(QStringLiteral("assets_cloudfront_signed_cookie_expiration"), QStringLiteral("2026-12-15T12:00:00Z")));
    // The two window keys are no part of the sign-in: verifySignedOut expects them to be the only
    // ones left.
    awaitTask(store().write(QStringLiteral("window_x"), QStringLiteral("100.0")));
    awaitTask(store().write(QStringLiteral("window_zoom_scale"), QStringLiteral("1.1")));
    // Left running by nothing at start-up, but a sign-out must leave it stopped in any case.
    RefreshAccessTokenService::instance().startProactiveTimer();
    // Drops the requests of an earlier log-in, so the tests count only what the restore sends.
    m_fixture.service().requestLog().clear();
}

void TestSignInRestore::verifySignedOut()
{
    // Only the window keys survive; the jar is empty in memory as well as in the store.
    QCOMPARE(storedKeys(), QStringList({"window_x", "window_zoom_scale"}));
    QVERIFY(awaitTask(ApiClient::cookieJar()->cookiesFor(QUrl(ApiClient::apiBaseUrl() + kRefresh))).isEmpty());
    QVERIFY(!RefreshAccessTokenService::instance().isProactiveTimerActive());
}

void TestSignInRestore::acceptedRefreshCookieRestoresTheSignIn()
{
    logIn();
    storeLastRunState();
    // storeLastRunState has started the timer; unless it is stopped here, the check below that it
    // is active would pass even if the restore never started it.
    RefreshAccessTokenService::instance().stopProactiveTimer();

    QVERIFY(awaitTask(SignInRestore::run(store())));

    const auto &log = m_fixture.service().requestLog().entries();
    QCOMPARE(log.size(), 1);
    QCOMPARE(log[0].method, QByteArray("POST"));
    QCOMPARE(log[0].path, kRefresh);
    // The old token goes out bare, with no scheme word before it, next to the refresh cookie.
    QCOMPARE(log[0].header("authorization"), kOldToken.toUtf8());
    QVERIFY(log[0].header("cookie").startsWith("refresh_token="));
    const auto token = stored("access_token");
    QVERIFY(token && !token->isEmpty() && *token != kOldToken);
    QVERIFY(RefreshAccessTokenService::instance().isProactiveTimerActive());
    // A restored sign-in keeps the CloudFront values, while a sign-out removes them.
    QVERIFY(stored("assets_cloudfront_signed_cookie_header").has_value());
    QVERIFY(stored("assets_cloudfront_signed_cookie_expiration").has_value());
    QVERIFY(!cookieKeys().isEmpty());
}

// The test turns these names into a 401 answer, a 200 answer whose data is null, and a dropped
// request.
void TestSignInRestore::failedRefreshSignsOut_data()
{
    QTest::addColumn<QString>("fault");
    QTest::newRow("refresh cookie refused") << "401";
    QTest::newRow("accepted without a token") << "no token";
    QTest::newRow("service unreachable") << "drop";
}

void TestSignInRestore::failedRefreshSignsOut()
{
    QFETCH(QString, fault);
    logIn();
    storeLastRunState();
    FaultControls &faults = m_fixture.service().faults();
    if (fault == u"401")
        faults.failWith(kRefresh, 401, R"({"message":"Invalid or expired refresh token."})");
    else if (fault == u"no token")
        faults.failWith(kRefresh, 200, R"({"data":null})");
    else
        faults.drop(kRefresh);

    QVERIFY(!awaitTask(SignInRestore::run(store())));
    // The network stack resends a dropped request on a fresh connection before it gives up.
    const auto &log = m_fixture.service().requestLog();
    QVERIFY(log.count("POST", kRefresh) >= 1);
    // Had the sign-out called the service at another path as well, the total would be larger than
    // the count of refreshes.
    QCOMPARE(log.entries().size(), log.count("POST", kRefresh));
    verifySignedOut();

    // The next start finds no refresh cookie and asks nothing.
    faults.clear();
    // Without this the first run's refresh requests would still be in the log and fail the check
    // for an empty one.
    m_fixture.service().requestLog().clear();
    QVERIFY(!awaitTask(SignInRestore::run(store())));
    QVERIFY(m_fixture.service().requestLog().entries().isEmpty());
}

// None of the cookies here may count as a refresh cookie for /user/refresh-access-token: /secure
// does not cover that path, the next comes from another host on the same port, and the last fits
// host and path but has another name. An empty setCookie means that nothing is saved.
void TestSignInRestore::withoutRefreshCookieSignsOutWithoutAsking_data()
{
    QTest::addColumn<QString>("from");
    QTest::addColumn<QString>("setCookie");
    const QString api = QStringLiteral("https://") + m_fixture.service().hostAndPort();
    const QString otherHost = QStringLiteral("https://127.0.0.1:%1").arg(m_fixture.service().port());
    QTest::newRow("no cookie at all") << QString() << QString();
    QTest::newRow("refresh_token under another path")
        << api + "/secure/servers" << QStringLiteral("refresh_token=stale; Path=/secure; Secure; HttpOnly");
    QTest::newRow("refresh_token of another host")
        << otherHost + "/user/log-in" << QStringLiteral("refresh_token=stale; Path=/user; Secure; HttpOnly");
    QTest::newRow("another cookie for the refresh URL")
        << api + "/user/log-in" << QStringLiteral("session=abc; Path=/user; Secure; HttpOnly");
}

void TestSignInRestore::withoutRefreshCookieSignsOutWithoutAsking()
{
    QFETCH(QString, from);
    QFETCH(QString, setCookie);
    if (!setCookie.isEmpty()) {
        const auto cookie = Cookie::parseSetCookie(setCookie);
        QVERIFY(cookie);
        awaitTask(ApiClient::cookieJar()->saveFromResponse(QUrl(from), {*cookie}));
        // Shows that the jar kept the cookie; otherwise the row would only repeat the one with no
        // cookie at all.
        QVERIFY(!cookieKeys().isEmpty());
    }
    storeLastRunState();

    QVERIFY(!awaitTask(SignInRestore::run(store())));
    QVERIFY(m_fixture.service().requestLog().entries().isEmpty());
    verifySignedOut();
}

QTEST_GUILESS_MAIN(TestSignInRestore)
#include "tst_sign_in_restore.moc"
