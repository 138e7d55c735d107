/*
 * Tests PersistentCookieJar over a SecureStorage in a temporary folder. Responses go in through
 * saveFromResponse and come out through cookiesFor, while stored reads the raw entries to pin down
 * their layout. A second jar over the same store plays the part of a restarted program, since it
 * shares only what was saved. Further cases cover damaged entries, deletion of everything, and
 * replies that arrive after a deletion. The calls are asynchronous, and awaitTask finishes each
 * one before the next step.
 */
#include <QTemporaryDir>
#include <QTest>
#include <QCoroTask>

#include "shared/services/cookies/persistent_cookie_jar.h"
#include "shared/services/secure_storage.h"
#include "support/await_task.h"

namespace {

// Each text must parse, because the result is dereferenced without a check.
QList<Cookie> parsed(std::initializer_list<const char *> texts)
{
    QList<Cookie> cookies;
    for (const char *text : texts)
        cookies << *Cookie::parseSetCookie(QString::fromLatin1(text));
    return cookies;
}

QStringList namesOf(const QList<Cookie> &cookies)
{
    QStringList names;
    for (const Cookie &cookie : cookies)
        names << cookie.name;
    return names;
}

// The stored text without its creation time, which changes from run to run.
QString withoutCreationTimes(QString text)
{
    static const QRegularExpression creation(QStringLiteral(";_crt=\\d+"));
    return text.replace(creation, QStringLiteral(";_crt=T"));
}

} // namespace

class TestPersistentCookieJar : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void storesLogInCookieInTheStoredLayout();
    void lookupOrderAndScheme();
    void maxAgeZeroDeletes();
    void parentDomainCookies();
    void ignoresForeignDomains();
    void damagedIndexIsDropped();
    void damagedHostEntryFailsOnce();
    void savingLoadsTheStoredHostFirst();
    void deleteAllRemovesEveryCookieKey();
    void deleteAllFencesOlderReplies();

private:
    // Declared before the store so that it is destroyed after it; the folder has to outlast the
    // storage inside it.
    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<SecureStorage> m_store;
    // Each call gives a jar with no memory of earlier ones, sharing only m_store.
    PersistentCookieJar newJar() { return PersistentCookieJar(SecureCookieStorage(m_store.get())); }
    std::optional<QString> stored(const QString &key) { return awaitTask(m_store->read(key)); }
};

// QtTest calls this before each test function, so no cookies carry over from one to the next.
void TestPersistentCookieJar::init()
{
    // The old store is let go before its folder is replaced and deleted.
    m_store.reset();
    m_dir = std::make_unique<QTemporaryDir>();
    m_store = std::make_unique<SecureStorage>(m_dir->path());
}

void TestPersistentCookieJar::storesLogInCookieInTheStoredLayout()
{
    auto jar = newJar();
    const QUrl logIn(QStringLiteral("https://api.corvalen.com/user/log-in"));
    awaitTask(jar.saveFromResponse(logIn, parsed({"refresh_token=r1; Path=/user; HttpOnly; Secure", "plain=p"})));

    QCOMPARE(stored(QStringLiteral("cookie_.index")), QStringLiteral("[\"api.corvalen.com\"]"));
    // Without a path attribute the cookie lands under the log-in path without its last segment.
    QCOMPARE(withoutCreationTimes(*stored(QStringLiteral("cookie_api.corvalen.com"))),
             QStringLiteral("{\"/user\":{\"refresh_token\":\"refresh_token=r1; Path=/user; Secure; HttpOnly;_crt=T\","
                            "\"plain\":\"plain=p;_crt=T\"}}"));
    // This entry is for cookies with a Domain attribute, and neither cookie here has one.
    QVERIFY(!stored(QStringLiteral("cookie_.domains")));

    auto restarted = newJar();
    const auto cookies =
        awaitTask(restarted.cookiesFor(QUrl(QStringLiteral("https://api.corvalen.com/user/refresh-access-token"))));
    QCOMPARE(namesOf(cookies), QStringList({"refresh_token", "plain"}));
    // Both cookies lie under /user, so a request to /secure/servers gets neither.
    QVERIFY(awaitTask(restarted.cookiesFor(QUrl(QStringLiteral("https://api.corvalen.com/secure/servers")))).isEmpty());
}

void TestPersistentCookieJar::lookupOrderAndScheme()
{
    auto jar = newJar();
    const QUrl url(QStringLiteral("https://api.corvalen.com/a/b/c"));
    // The cookie dom names no path and so falls under /a/b, as deep as deep itself. It still comes
    // last, which shows that cookies of the host go before those of a parent domain and path
    // length decides only within each group.
    awaitTask(jar.saveFromResponse(url, parsed({"root=1; Path=/", "deep=2; Path=/a/b", "mid=3; Path=/a",
                                                     "secure=4; Path=/; Secure", "dom=5; Domain=corvalen.com"})));
    QCOMPARE(namesOf(awaitTask(jar.cookiesFor(url))), QStringList({"deep", "mid", "root", "secure", "dom"}));
    // The same host over plain http loses only the cookie marked Secure.
    QCOMPARE(namesOf(awaitTask(jar.cookiesFor(QUrl(QStringLiteral("http://api.corvalen.com/a/b/c"))))),
             QStringList({"deep", "mid", "root", "dom"}));
}

void TestPersistentCookieJar::maxAgeZeroDeletes()
{
    auto jar = newJar();
    const QUrl url(QStringLiteral("https://api.corvalen.com/user/log-in"));
    awaitTask(jar.saveFromResponse(url, parsed({"a=1; Path=/user", "b=2; Path=/user"})));
    // Name and path must both match the saved cookie for the deletion to hit it; b shares the path
    // and stays.
    awaitTask(jar.saveFromResponse(url, parsed({"a=gone; Path=/user; Max-Age=0"})));
    QCOMPARE(namesOf(awaitTask(jar.cookiesFor(url))), QStringList({"b"}));
    // The deletion must reach the store too, or the cookie would return after a restart.
    QVERIFY(!stored(QStringLiteral("cookie_api.corvalen.com"))->contains(QStringLiteral("\"a\"")));
}

void TestPersistentCookieJar::parentDomainCookies()
{
    auto jar = newJar();
    awaitTask(jar.saveFromResponse(QUrl(QStringLiteral("https://api.corvalen.com/secure/x")),
                                        parsed({"CloudFront-Policy=p; Domain=.corvalen.com; Path=/assets/"})));
    // The key drops the leading dot of the domain, while the cookie text keeps it as received.
    QCOMPARE(withoutCreationTimes(*stored(QStringLiteral("cookie_.domains"))),
             QStringLiteral("{\"corvalen.com\":{\"/assets/\":{\"CloudFront-Policy\":"
                            "\"CloudFront-Policy=p; Domain=.corvalen.com; Path=/assets/;_crt=T\"}}}"));
    // A domain cookie serves the parent domain itself as well as its other subdomains.
    for (const char *url : {"https://cdn.corvalen.com/assets/x.svg", "https://corvalen.com/assets/"})
        QCOMPARE(awaitTask(jar.cookiesFor(QUrl(QString::fromLatin1(url)))).size(), 1);
    // The first address fails on the domain, the second on the path.
    for (const char *url : {"https://evilcorvalen.com/assets/x", "https://cdn.corvalen.com/media/"})
        QVERIFY(awaitTask(jar.cookiesFor(QUrl(QString::fromLatin1(url)))).isEmpty());
}

void TestPersistentCookieJar::ignoresForeignDomains()
{
    auto jar = newJar();
    // A host may set cookies for a parent domain, as the test above does, but not for an unrelated
    // domain or for a sibling such as cdn beside api.
    awaitTask(jar.saveFromResponse(QUrl(QStringLiteral("https://api.corvalen.com/secure/x")),
                                        parsed({"stolen=1; Domain=example.org", "sibling=2; Domain=cdn.corvalen.com"})));
    QVERIFY(awaitTask(jar.cookiesFor(QUrl(QStringLiteral("https://example.org/")))).isEmpty());
    QVERIFY(awaitTask(jar.cookiesFor(QUrl(QStringLiteral("https://cdn.corvalen.com/")))).isEmpty());
    QVERIFY(!stored(QStringLiteral("cookie_.domains")));
}

void TestPersistentCookieJar::damagedIndexIsDropped()
{
    // Two kinds of damage: the index is not JSON at all, while the domains entry is valid JSON but
    // an array where an object belongs.
    awaitTask(m_store->write(QStringLiteral("cookie_.index"), QStringLiteral("not json")));
    awaitTask(m_store->write(QStringLiteral("cookie_.domains"), QStringLiteral("[1]")));
    awaitTask(m_store->write(QStringLiteral("cookie_api.corvalen.com"), QStringLiteral("{}")));
    auto jar = newJar();
    QVERIFY(awaitTask(jar.cookiesFor(QUrl(QStringLiteral("https://api.corvalen.com/user/x")))).isEmpty());
    // Damaged entries are removed, not just skipped, so the next start does not meet them again.
    QVERIFY(!stored(QStringLiteral("cookie_.index")));
    QVERIFY(!stored(QStringLiteral("cookie_.domains")));
}

void TestPersistentCookieJar::damagedHostEntryFailsOnce()
{
    awaitTask(m_store->write(QStringLiteral("cookie_.index"), QStringLiteral("[\"api.corvalen.com\"]")));
    // The JSON is sound, but the cookie text "=" has no name and cannot be parsed.
    awaitTask(m_store->write(QStringLiteral("cookie_api.corvalen.com"), QStringLiteral("{\"/\":{\"a\":\"=\"}}")));
    auto jar = newJar();
    const QUrl url(QStringLiteral("https://api.corvalen.com/"));
    // The first lookup reports the damage and also removes the entry. The second then finds
    // nothing and succeeds, so one bad entry cannot block a host for good.
    QVERIFY_THROWS_EXCEPTION(JsonError, awaitTask(jar.cookiesFor(url)));
    QVERIFY(!stored(QStringLiteral("cookie_api.corvalen.com")));
    QVERIFY(awaitTask(jar.cookiesFor(url)).isEmpty());
}

void TestPersistentCookieJar::savingLoadsTheStoredHostFirst()
{
    const QUrl url(QStringLiteral("https://api.corvalen.com/user/log-in"));
    {
        auto jar = newJar();
        awaitTask(jar.saveFromResponse(url, parsed({"refresh_token=r; Path=/user"})));
    }
    auto restarted = newJar();
    // This jar's first action is a save. If it wrote the host entry without loading it first,
    // refresh_token would be lost.
    awaitTask(restarted.saveFromResponse(url, parsed({"other=o; Path=/user"})));
    // A third jar answers from the store alone, not from what the second one holds in memory.
    QCOMPARE(namesOf(awaitTask(newJar().cookiesFor(url))), QStringList({"refresh_token", "other"}));
}

void TestPersistentCookieJar::deleteAllRemovesEveryCookieKey()
{
    auto jar = newJar();
    // Fills both kinds of entry, one for the host and one for the parent domain.
    awaitTask(jar.saveFromResponse(QUrl(QStringLiteral("https://api.corvalen.com/user/log-in")),
                                        parsed({"a=1", "d=2; Domain=corvalen.com"})));
    // The index does not list this host, so a deletion that followed the index alone would leave
    // it behind.
    awaitTask(m_store->write(QStringLiteral("cookie_unindexed.host"), QStringLiteral("{}")));
    awaitTask(m_store->write(QStringLiteral("window_w"), QStringLiteral("1280.0")));
    awaitTask(jar.deleteAll());
    const auto entries = awaitTask(m_store->readAll());
    // Only the setting that is no cookie may remain.
    QCOMPARE(entries.size(), size_t(1));
    QCOMPARE(entries.front().first, QStringLiteral("window_w"));
    // The jar's memory has to be emptied along with the store.
    QVERIFY(awaitTask(jar.cookiesFor(QUrl(QStringLiteral("https://api.corvalen.com/user/x")))).isEmpty());
}

void TestPersistentCookieJar::deleteAllFencesOlderReplies()
{
    auto jar = newJar();
    // Taken before the deletion, as for a request already under way when the user's cookies are
    // deleted.
    const quint64 before = jar.generation();
    awaitTask(jar.deleteAll());
    // The reply carries the older generation and must be ignored; otherwise a late log-in reply
    // would bring back a deleted token.
    awaitTask(jar.saveFromResponse(QUrl(QStringLiteral("https://api.corvalen.com/user/log-in")),
                                        parsed({"refresh_token=late"}), before));
    QVERIFY(awaitTask(m_store->readAll()).empty());
}

QTEST_GUILESS_MAIN(TestPersistentCookieJar)
#include "tst_persistent_cookie_jar.moc"
