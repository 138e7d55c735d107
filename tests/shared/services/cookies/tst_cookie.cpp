/*
 * Tests the cookie value types and the matching rules without network or storage. Text is parsed
 * into a Cookie or a StoredCookie, written back and compared, and expiry is asked for at chosen
 * moments, including the ends of the 64-bit range. Path and domain matching are called directly as
 * static functions of PersistentCookieJar, and the last test fixes the order of cookies in a
 * request header. Most tests take their rows from the function of the same name ending in _data,
 * which QtTest runs first.
 */
#include <QTest>

#include "shared/services/cookies/cookie.h"
#include "shared/services/cookies/cookie_manager.h"
#include "shared/services/cookies/persistent_cookie_jar.h"

#include <limits>

class TestCookie : public QObject
{
    Q_OBJECT
private slots:
    void setCookieRoundTrip_data();
    void setCookieRoundTrip();
    void rejectsNamelessCookies();
    void storedTextKeepsCreationTime();
    void expiry_data();
    void expiry();
    void expiryAtTheLimits_data();
    void expiryAtTheLimits();
    void pathMatching_data();
    void pathMatching();
    void domainMatching_data();
    void domainMatching();
    void headerOrder();
};

void TestCookie::setCookieRoundTrip_data()
{
    QTest::addColumn<QString>("received");
    QTest::addColumn<QString>("written");
    // Attributes come out in a fixed order and spelling whatever the order received, here Secure
    // before HttpOnly.
    QTest::newRow("refresh cookie") << "refresh_token=abc; Path=/user; HttpOnly; Secure"
                                    << "refresh_token=abc; Path=/user; Secure; HttpOnly";
    QTest::newRow("all attributes, any case and order")
        << "k=v; samesite=lax; secure; domain=.corvalen.com; max-age=60; expires=Wed, 02 Jan 2030 03:04:05 GMT; path=/"
        << "k=v; Expires=Wed, 02 Jan 2030 03:04:05 GMT; Max-Age=60; Domain=.corvalen.com; Path=/; Secure; SameSite=Lax";
    // Only the first = separates name from value, so " a = x=y " gives the name a and the value
    // x=y, with the outer blanks trimmed.
    QTest::newRow("value with = and blanks") << " a = x=y ; Path=/p" << "a=x=y; Path=/p";
    QTest::newRow("empty value") << "a=" << "a=";
    // A bad attribute costs only itself; the cookie is kept as if it had not been sent.
    QTest::newRow("bad attributes dropped") << "a=1; Max-Age=soon; Expires=never; Path=rel; SameSite=Odd"
                                            << "a=1";
    QTest::newRow("negative max-age kept") << "a=1; Max-Age=-1" << "a=1; Max-Age=-1";
}

void TestCookie::setCookieRoundTrip()
{
    QFETCH(QString, received);
    QFETCH(QString, written);
    const auto cookie = Cookie::parseSetCookie(received);
    QVERIFY(cookie);
    QCOMPARE(cookie->toSetCookieString(), written);
    // Written text must parse and write back to itself, or a cookie would change with each save
    // and load.
    QCOMPARE(Cookie::parseSetCookie(written)->toSetCookieString(), written);
}

void TestCookie::rejectsNamelessCookies()
{
    // A missing = and an empty name are both refused, so callers have to check the result before
    // using it.
    for (const QString text : {QString(), QStringLiteral("novalue"), QStringLiteral("=v"), QStringLiteral("; Path=/")})
        QVERIFY2(!Cookie::parseSetCookie(text), qPrintable(text));
}

void TestCookie::storedTextKeepsCreationTime()
{
    const StoredCookie stored{*Cookie::parseSetCookie(u"a=b; Path=/x"), 1700000000};
    // The creation time follows the semicolon without a blank, unlike the attributes before it.
    QCOMPARE(stored.toStoredText(), QStringLiteral("a=b; Path=/x;_crt=1700000000"));
    const auto back = StoredCookie::parseStoredText(stored.toStoredText());
    QVERIFY(back);
    QCOMPARE(back->creationTime, 1700000000);
    QCOMPARE(back->cookie.path, QStringLiteral("/x"));
    // Without a readable creation time a Max-Age could not be placed in time, so the whole stored
    // text is refused.
    QVERIFY(!StoredCookie::parseStoredText(u"a=b; Path=/x"));
    QVERIFY(!StoredCookie::parseStoredText(u"a=b;_crt=soon"));
}

void TestCookie::expiry_data()
{
    QTest::addColumn<QString>("cookie");
    QTest::addColumn<qint64>("age");
    QTest::addColumn<bool>("expired");
    // Neither Max-Age nor Expires means that age alone does not end the cookie.
    QTest::newRow("session cookie") << "a=1" << qint64(1'000'000) << false;
    QTest::newRow("max-age not reached") << "a=1; Max-Age=60" << qint64(59) << false;
    // The limit itself counts as expired: with Max-Age=60 the cookie is good at 59 seconds and
    // gone at 60.
    QTest::newRow("max-age reached") << "a=1; Max-Age=60" << qint64(60) << true;
    QTest::newRow("max-age 0") << "a=1; Max-Age=0" << qint64(0) << true;
    QTest::newRow("expires in the future") << "a=1; Expires=Wed, 02 Jan 2999 03:04:05 GMT" << qint64(0) << false;
    QTest::newRow("expires in the past") << "a=1; Expires=Wed, 02 Jan 2000 03:04:05 GMT" << qint64(0) << true;
}

void TestCookie::expiry()
{
    QFETCH(QString, cookie);
    QFETCH(qint64, age);
    QFETCH(bool, expired);
    // Expires is an absolute date, so its rows need the real clock, while Max-Age rows depend only
    // on the age added below.
    const qint64 created = QDateTime::currentSecsSinceEpoch();
    const StoredCookie stored{*Cookie::parseSetCookie(cookie), created};
    QCOMPARE(stored.hasExpired(created + age), expired);
}

void TestCookie::expiryAtTheLimits_data()
{
    constexpr qint64 oldest = std::numeric_limits<qint64>::min();
    constexpr qint64 newest = std::numeric_limits<qint64>::max();
    constexpr qint64 now = 1'700'000'000;
    QTest::addColumn<QString>("cookie");
    QTest::addColumn<qint64>("created");
    QTest::addColumn<qint64>("now");
    QTest::addColumn<bool>("expired");
    // Subtracting this creation time from now would overflow a signed 64-bit integer, so the age
    // cannot simply be computed as a difference.
    QTest::newRow("oldest creation time") << "a=1; Max-Age=60" << oldest << now << true;
    // The lowest value plus the highest is -1, a moment long before now, so even the longest
    // Max-Age has run out.
    QTest::newRow("oldest creation time, longest max-age") << "a=1; Max-Age=9223372036854775807" << oldest << now << true;
    QTest::newRow("oldest creation time, oldest now") << "a=1; Max-Age=60" << oldest << oldest << false;
    // Here creation time plus 60 passes the upper end; wrapping round would make the cookie look
    // long expired.
    QTest::newRow("newest creation time, oldest now") << "a=1; Max-Age=60" << newest << oldest << false;
    // The sum again exceeds the range and has to count as later than any moment, even the newest
    // one.
    QTest::newRow("longest max-age") << "a=1; Max-Age=9223372036854775807" << now << newest << false;
    QTest::newRow("most negative max-age") << "a=1; Max-Age=-9223372036854775808" << now << now << true;
}

void TestCookie::expiryAtTheLimits()
{
    QFETCH(QString, cookie);
    QFETCH(qint64, created);
    QFETCH(qint64, now);
    QFETCH(bool, expired);
    // Going through stored text also shows that both ends of the range survive being written and
    // parsed.
    const auto stored = StoredCookie::parseStoredText(cookie + QStringLiteral(";_crt=") + QString::number(created));
    QVERIFY(stored);
    QCOMPARE(stored->creationTime, created);
    QCOMPARE(stored->hasExpired(now), expired);
}

void TestCookie::pathMatching_data()
{
    QTest::addColumn<QString>("requestPath");
    QTest::addColumn<QString>("cookiePath");
    QTest::addColumn<bool>("matches");
    QTest::newRow("root") << "/anything" << "/" << true;
    QTest::newRow("equal") << "/user" << "/user" << true;
    QTest::newRow("below") << "/user/refresh-access-token" << "/user" << true;
    // A prefix counts only if it ends at a segment border: /user covers /user/x but not /users.
    QTest::newRow("sibling prefix") << "/users" << "/user" << false;
    QTest::newRow("slash path, file") << "/media/server/42/x.jpg" << "/media/server/42/" << true;
    QTest::newRow("slash path, itself") << "/media/server/42/" << "/media/server/42/" << true;
    // The closing slash keeps id 42 from covering id 421.
    QTest::newRow("slash path, other id") << "/media/server/421/" << "/media/server/42/" << false;
    QTest::newRow("no slash, itself") << "/media/server/42" << "/media/server/42" << true;
    QTest::newRow("no slash, below") << "/media/server/42/x" << "/media/server/42" << true;
    QTest::newRow("no slash, other id") << "/media/server/421" << "/media/server/42" << false;
    // Case is ignored in the path, so /User/Log-In lies under /user.
    QTest::newRow("case-insensitive") << "/User/Log-In" << "/user" << true;
    QTest::newRow("empty cookie path") << "/x" << "" << true;
    QTest::newRow("shorter request") << "/us" << "/user" << false;
}

void TestCookie::pathMatching()
{
    QFETCH(QString, requestPath);
    QFETCH(QString, cookiePath);
    QFETCH(bool, matches);
    QCOMPARE(PersistentCookieJar::pathMatches(requestPath, cookiePath), matches);
}

void TestCookie::domainMatching_data()
{
    QTest::addColumn<QString>("host");
    QTest::addColumn<QString>("domain");
    QTest::addColumn<bool>("matches");
    QTest::newRow("same") << "corvalen.com" << "corvalen.com" << true;
    QTest::newRow("subdomain") << "cdn.corvalen.com" << "corvalen.com" << true;
    QTest::newRow("deeper subdomain") << "a.cdn.corvalen.com" << "corvalen.com" << true;
    // The text ends in corvalen.com, but the character before it is a letter and not a dot, so
    // this is an unrelated host.
    QTest::newRow("suffix without dot") << "evilcorvalen.com" << "corvalen.com" << false;
    // Matching goes one way: a cookie for a subdomain does not reach its parent.
    QTest::newRow("parent of domain") << "corvalen.com" << "cdn.corvalen.com" << false;
}

void TestCookie::domainMatching()
{
    QFETCH(QString, host);
    QFETCH(QString, domain);
    QFETCH(bool, matches);
    QCOMPARE(PersistentCookieJar::domainMatches(host, domain), matches);
}

void TestCookie::headerOrder()
{
    QList<Cookie> cookies;
    // Cookies without a path come first in their given order, c then e. The others follow by
    // falling path length: 16 characters for b, 7 for d, 1 for a.
    for (const char *text : {"a=1; Path=/", "b=2; Path=/media/server/1/", "c=3", "d=4; Path=/media/", "e=5"})
        cookies << *Cookie::parseSetCookie(QString::fromLatin1(text));
    QCOMPARE(CookieManager::cookieHeader(cookies), QByteArray("c=3; e=5; b=2; d=4; a=1"));
}

QTEST_GUILESS_MAIN(TestCookie)
#include "tst_cookie.moc"
