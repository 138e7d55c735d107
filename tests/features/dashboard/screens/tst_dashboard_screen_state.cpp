/*
 * Drives one dashboard state at a time against the local service, with time moved by the test.
 * initTestCase fills the service once with two users, two servers and their media; init gives each
 * test a new clock and clears stored cookies, faults and logs. A test then calls startState, waits
 * with waitUntilStarted and select, and advances m_clock to make timers fire. The service's
 * request log counts what has arrived, while m_watch counts what the client has finished with.
 * Changes to the shared servers outlast a test, so a test that makes them has to undo them.
 */
#include <QAbstractItemModelTester>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QUrlQuery>
#include <QUuid>

#include <memory>

#include "features/dashboard/screens/dashboard_screen_state.h"
#include "features/dashboard/services/seen_media/file_seen_media_storage.h"
#include "features/dashboard/utils/new_media/new_media_tracker.h"
#include "shared/services/cookies/persistent_cookie_jar.h"
#include "shared/services/http/http_client.h"
#include "shared/services/secure_storage.h"
#include "shared/utils/date_time.h"
#include "support/service_fixture.h"
#include "support/test_clock.h"
#include "shared/utils/clock_timer.h"

using namespace std::chrono_literals;

namespace {

// The two entries of the stored assets cookie. init removes both, because a pair left by one test
// would be reused by the next state instead of a fetch.
const QString kHeaderKey = QStringLiteral("assets_cloudfront_signed_cookie_header");
const QString kExpiryKey = QStringLiteral("assets_cloudfront_signed_cookie_expiration");
const QString kAssetsPath = QStringLiteral("/secure/assets/cloudfront-signed-cookie");
const QString kServersPath = QStringLiteral("/secure/servers");

// Every reply the client has finished with, in order: the state's continuation has run by the
// time a test sees one here.
class ReplyWatch : public HttpInterceptor
{
public:
    QCoro::Task<void> onResponse(const HttpRequest &request, HttpResponse &) override
    {
        // The query is cut off, so "/secure/servers/x/dashboard?tab=server-video" counts under the
        // plain dashboard path that the tests ask for.
        m_done.append(request.path.section(u'?', 0, 0));
        co_return;
    }
    // A failed request counts as finished too, so a test can wait for a 500 just as for a 200. The
    // empty result puts no response in place of the error.
    QCoro::Task<std::optional<HttpResponse>> onError(HttpError &error) override
    {
        m_done.append(error.request().path.section(u'?', 0, 0));
        co_return std::nullopt;
    }
    // Compares whole paths: the count for "/secure/servers" leaves out
    // "/secure/servers/<id>/dashboard".
    int count(const QString &path) const { return int(m_done.count(path)); }
    void clear() { m_done.clear(); }

private:
    QStringList m_done;
};

QString isoUtc(const QDateTime &time) { return time.toUTC().toString(Qt::ISODateWithMs); }

// The seen-media file's entry of one server.
QJsonObject seenEntry(const QString &userId, const QString &serverId)
{
    QFile file(FileSeenMediaStorage::filePath(userId));
    // No file yet gives an empty object, as does a file without this server, so callers can poll
    // until the entry has been written.
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QJsonDocument::fromJson(file.readAll()).object().value(QStringLiteral("servers")).toObject().value(serverId).toObject();
}

} // namespace

// The dashboard's state against the local service: what it asks for and when, what it keeps,
// and what it drops.
class TestDashboardScreenState : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();

    void startLoadsListUserAndAssetsCookieOnce();
    void selectionLoadsTheServersDefaultTab_data();
    void selectionLoadsTheServersDefaultTab();
    void lateDashboardReplyOfAnotherServerIsDropped_data();
    void lateDashboardReplyOfAnotherServerIsDropped();
    void olderStorageRefreshLosesToDashboardReply();
    void overlappingListLoadsKeepTheNewest();
    void bannerKeepOrReplace_data();
    void bannerKeepOrReplace();
    void focusReloadsListAfterSixtySeconds();

    void storedAssetsCookie_data();
    void storedAssetsCookie();
    void fetchedAssetsCookieIsStoredAsReceived();
    void assetsCookieWithoutKeyPairIdIsNotStored();
    void unreadableStoreStillLoadsTheList();
    void pastExpiryNeverRenewsInALoop();
    void serverCookieReuseAndRenewal();
    void serverCookieReplyAfterDeselectionChangesNothing();
    void failureLogsCarryNoSecrets();

    void uploadCompletion_data();
    void uploadCompletion();
    void thumbnailPollOutlivedByItsAnswerEnds();
    void defaultTabMenu();
    void renameReportsOnlyToADialogThatExists_data();
    void renameReportsOnlyToADialogThatExists();
    void disposeKeepsTheLastSeenMarks();

private:
    void signIn();
    DashboardScreenState &startState(SecureStorage *store = nullptr);
    void waitUntilStarted();
    void select(const QString &serverId);
    QString addMedia(const QString &serverId, const QString &mediaContext, int thumbnailHiddenFor);
    QStringList dashboardTabsAsked(const QString &serverId);
    // Counts requests that reached the service, even while their answers are delayed or held. Use
    // m_watch->count instead when the state must already have dealt with the reply.
    qsizetype count(const QString &path) { return m_fixture.service().requestLog().count("GET", path); }
    static QString dashboardPath(const QString &id) { return kServersPath + u'/' + id + QStringLiteral("/dashboard"); }
    static QString cookiePath(const QString &id) { return kServersPath + u'/' + id + QStringLiteral("/cloudfront-signed-cookie"); }

    ServiceFixture m_fixture;
    // Registered with the shared HTTP client once for the whole run, so init empties it rather
    // than making a new one.
    std::shared_ptr<ReplyWatch> m_watch = std::make_shared<ReplyWatch>();
    // Made before the state and dropped after it, so the state's timers run on it from first to
    // last.
    std::unique_ptr<TestClock> m_clock;
    std::unique_ptr<DashboardScreenState> m_state;
    // Check every change of the server and media models against the model contract.
    std::unique_ptr<QAbstractItemModelTester> m_serversTester;
    std::unique_ptr<QAbstractItemModelTester> m_mediaTester;
    QString m_userId;
    QString m_otherUserId;
    QString m_serverA;
    QString m_serverB;
    // The token of the latest sign-in, which failureLogsCarryNoSecrets looks for in the log lines.
    QString m_accessToken;
};

void TestDashboardScreenState::initTestCase()
{
    m_fixture.start();
    ApiClient::httpClient()->addInterceptor(m_watch);
    LocalService &service = m_fixture.service();
    // Added before any media, because addMedia names this user as the creator.
    m_otherUserId = service.addUser(QStringLiteral("mira@corvalen.test"), QStringLiteral("mira"), QStringLiteral("correct horse"));
    m_userId = service.addUser(QStringLiteral("lin@corvalen.test"), QStringLiteral("lin"), QStringLiteral("correct horse"));
    signIn();
    ServiceContext &context = service.state();
    m_serverA = context.servers.create(QStringLiteral("Alder Hall"), m_userId).id;
    // B belongs to the other user and lin is only a member of it, which gives
    // overlappingListLoadsKeepTheNewest a server that lin can leave.
    ServerRecord &b = context.servers.create(QStringLiteral("Birch Room"), m_otherUserId);
    b.members.append({m_userId, wire_time::now()});
    m_serverB = b.id;
    // One video and one image each, and no audio. The expected counts rest on this: 1 after a
    // first load of the videos tab, 2 after an image upload.
    for (const QString &server : {m_serverA, m_serverB}) {
        addMedia(server, QStringLiteral("server-video"), 0);
        addMedia(server, QStringLiteral("server-image"), 0);
    }
    // A banner for A, so the list carries a signed URL.
    const QString banner = addMedia(m_serverA, QStringLiteral("server-banner"), 0);
    context.servers.byId(m_serverA)->bannerMediaId = banner;
}

void TestDashboardScreenState::signIn()
{
    m_accessToken = m_fixture.signIn(QStringLiteral("lin@corvalen.test"), QStringLiteral("correct horse"));
}

void TestDashboardScreenState::init()
{
    // Replaced for each test, so no timer or elapsed time carries over from the one before.
    m_clock = std::make_unique<TestClock>();
    awaitTask(SecureStorage::instance().remove(kHeaderKey));
    awaitTask(SecureStorage::instance().remove(kExpiryKey));
    // The default tab and the seen marks live in this file; without it a state starts with the
    // videos tab.
    QFile::remove(FileSeenMediaStorage::filePath(m_userId));
    m_fixture.service().faults().clear();
    // 2 h is the 7200 s that fetchedAssetsCookieIsStoredAsReceived measures against. It is set
    // again here because pastExpiryNeverRenewsInALoop changes it.
    m_fixture.service().setSignedCookieLifetime(2h);
    m_fixture.service().state().omittedSignedCookies.clear();
    // Emptied after the set-up, so both counters start a test at zero.
    m_fixture.service().requestLog().clear();
    m_watch->clear();
}

void TestDashboardScreenState::cleanup()
{
    // Saved here, so no write of this test's marks lands after the next test has begun.
    if (m_state)
        awaitTask(m_state->newMediaTracker().flush());
    // The testers go before the state whose models they watch, and the clock goes last because the
    // state's timers run on it.
    m_serversTester.reset();
    m_mediaTester.reset();
    m_state.reset();
    m_clock.reset();
}

// Builds and starts the state of one test. Null means the process-wide store; a store passed in
// has to outlive the state, which works on that very object. The returned reference ends when
// m_state is reset.
DashboardScreenState &TestDashboardScreenState::startState(SecureStorage *store)
{
    m_state = std::make_unique<DashboardScreenState>(store ? *store : SecureStorage::instance());
    constexpr auto mode = QAbstractItemModelTester::FailureReportingMode::QtTest;
    // Attached before start, so the changes made by the first load are checked as well.
    m_serversTester = std::make_unique<QAbstractItemModelTester>(m_state->servers(), mode);
    // selectedServer() is there even while nothing is selected; hasSelectedServer() tells the two
    // cases apart.
    m_mediaTester = std::make_unique<QAbstractItemModelTester>(m_state->selectedServer()->media(), mode);
    m_state->start();
    return *m_state;
}

// Covers the list, the user and the seen marks, but not the assets cookie: a test that needs the
// cookie waits for its header itself.
void TestDashboardScreenState::waitUntilStarted()
{
    QTRY_VERIFY(!m_state->serversLoading());
    QTRY_VERIFY(!m_state->userLoading());
    QTRY_VERIFY(m_state->newMediaTracker().isLoaded());
}

// Selects and returns once the dashboard reply has been handled. A test that delays that reply
// must call selectServer directly, or this would sit out the delay.
void TestDashboardScreenState::select(const QString &serverId)
{
    // Waiting for one more than before lets a test select the same server twice.
    const int before = m_watch->count(dashboardPath(serverId));
    m_state->selectServer(serverId);
    QTRY_COMPARE(m_watch->count(dashboardPath(serverId)), before + 1);
}

// Puts a finished record straight into the service, so no request is logged for it, and returns
// its new id. thumbnailHiddenFor sets how many looks at the item still come without its thumbnail:
// with 2, the upload test gets it on the third poll.
QString TestDashboardScreenState::addMedia(const QString &serverId, const QString &mediaContext, int thumbnailHiddenFor)
{
    ServiceContext &context = m_fixture.service().state();
    MediaRecord media;
    media.id = QUuid::createUuid().toString(QUuid::WithoutBraces);
    media.serverId = serverId;
    media.createdBy = m_otherUserId;
    media.title = mediaContext + QStringLiteral(" sample");
    media.contentType = mediaContext == QLatin1String("server-audio")   ? QStringLiteral("audio/mpeg")
                        : mediaContext == QLatin1String("server-video") ? QStringLiteral("video/mp4")
                                                                        : QStringLiteral("image/png");
    media.mediaContext = mediaContext;
    media.originalFilename = QStringLiteral("sample.bin");
    media.fileSizeBytes = 1000;
    media.uploadDate = wire_time::now();
    media.status = MediaRecord::Status::Ready;
    media.s3Key = QStringLiteral("media/server/") + serverId + u'/' + media.id + QStringLiteral("/sample.bin");
    // Audio gets no thumbnail key, in line with the audio row of uploadCompletion, which expects
    // no polls.
    if (mediaContext != QLatin1String("server-audio"))
        media.thumbnailS3Key = QStringLiteral("media/server/") + serverId + u'/' + media.id + QStringLiteral("/thumbnail.jpg");
    media.thumbnailHiddenFor = thumbnailHiddenFor;
    return context.media.add(std::move(media)).id;
}

// The tab named by each dashboard request for a server, in order of arrival. Comparing the whole
// list checks the number of requests along with their tabs.
QStringList TestDashboardScreenState::dashboardTabsAsked(const QString &serverId)
{
    QStringList tabs;
    // The logged path has no query, so the tab is taken from the raw request target.
    for (const LoggedRequest &request : m_fixture.service().requestLog().matching("GET", dashboardPath(serverId)))
        tabs.append(QUrlQuery(QUrl(QString::fromUtf8(request.target)).query()).queryItemValue(QStringLiteral("tab")));
    return tabs;
}

void TestDashboardScreenState::startLoadsListUserAndAssetsCookieOnce()
{
    DashboardScreenState &state = startState();
    // Checked before any event is processed: start has to raise the flag itself, or the waits in
    // waitUntilStarted would pass before the load began.
    QVERIFY(state.serversLoading());
    waitUntilStarted();
    // The cookie is fetched beside the list and may come later than everything waitUntilStarted
    // covers.
    QTRY_VERIFY(!state.assetsCookieHeader().isEmpty());
    QCOMPARE(state.servers()->rowCount(), 2);
    QVERIFY(!state.hasSelectedServer());
    QCOMPARE(count(kServersPath), 1);
    QCOMPARE(count(QStringLiteral("/secure/users/me")), 1);
    QCOMPARE(count(kAssetsPath), 1);
    // With nothing selected, no server's dashboard may be asked for.
    for (const LoggedRequest &request : m_fixture.service().requestLog().entries())
        QVERIFY2(!request.path.endsWith(QLatin1String("/dashboard")), qPrintable(request.path));

    select(m_serverA);
    QCOMPARE(dashboardTabsAsked(m_serverA), QStringList{QStringLiteral("server-video")});
    QTRY_COMPARE(count(cookiePath(m_serverA)), 1);
    const QList<LoggedRequest> &entries = m_fixture.service().requestLog().entries();
    // Both requests are known to be in the log from the checks above, so neither search ends at
    // end() and the positions can be compared.
    const auto dashboardAt = std::find_if(entries.begin(), entries.end(), [&](const LoggedRequest &r) { return r.path == dashboardPath(m_serverA); });
    const auto cookieAt = std::find_if(entries.begin(), entries.end(), [&](const LoggedRequest &r) { return r.path == cookiePath(m_serverA); });
    QVERIFY(dashboardAt < cookieAt);
    QTRY_VERIFY(!state.selectedServer()->cookieHeader().isEmpty());
    // The one video from initTestCase; the image belongs to another tab and is not counted here.
    QCOMPARE(state.selectedServer()->mediaCount(), 1);
    QVERIFY(state.selectedServer()->hasStorage());
}

void TestDashboardScreenState::selectionLoadsTheServersDefaultTab_data()
{
    QTest::addColumn<QString>("storedDefault");
    QTest::addColumn<QString>("asked");
    // A null text means that no file is written at all, so this row also covers a first start.
    QTest::newRow("none stored") << QString() << QStringLiteral("server-video");
    QTest::newRow("audio stored") << QStringLiteral("server-audio") << QStringLiteral("server-audio");
}

void TestDashboardScreenState::selectionLoadsTheServersDefaultTab()
{
    QFETCH(QString, storedDefault);
    QFETCH(QString, asked);
    if (!storedDefault.isEmpty()) {
        // Written before startState, since the state reads the file while it starts. The content
        // is the least that carries a default: a version, and one server with its
        // default_media_tab.
        QFile file(FileSeenMediaStorage::filePath(m_userId));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(QJsonDocument(QJsonObject{{QStringLiteral("version"), 1},
                                             {QStringLiteral("servers"),
                                              QJsonObject{{m_serverA, QJsonObject{{QStringLiteral("default_media_tab"), storedDefault}}}}}})
                       .toJson());
    }
    DashboardScreenState &state = startState();
    waitUntilStarted();
    select(m_serverA);
    QCOMPARE(dashboardTabsAsked(m_serverA), QStringList{asked});
    // Switching to another server keeps the tab.
    select(m_serverB);
    // The file has no default for B, so in the audio row this value can only come from the tab
    // already shown.
    QCOMPARE(dashboardTabsAsked(m_serverB), QStringList{asked});
    QCOMPARE(state.selectedServer()->tab().mediaContext(), asked);
}

void TestDashboardScreenState::lateDashboardReplyOfAnotherServerIsDropped_data()
{
    QTest::addColumn<int>("lateStatus");
    // A late failure matters as much as a late reply: it must not clear B's media or leave it
    // loading.
    QTest::newRow("late reply") << 200;
    QTest::newRow("late failure") << 500;
}

void TestDashboardScreenState::lateDashboardReplyOfAnotherServerIsDropped()
{
    QFETCH(int, lateStatus);
    DashboardScreenState &state = startState();
    waitUntilStarted();
    FaultControls &faults = m_fixture.service().faults();
    // For one request only, and 2 s long so that B's whole load fits in before A's reply.
    faults.delay(dashboardPath(m_serverA), 2000ms, 1);
    if (lateStatus != 200)
        faults.failWith(dashboardPath(m_serverA), lateStatus, R"({"message":"Boom."})", 1);
    // Not select(), which would wait for A's delayed reply and so never let B overtake it.
    state.selectServer(m_serverA);
    // A's request must be at the service before B is selected, otherwise there would be no late
    // reply to drop.
    QTRY_COMPARE(count(dashboardPath(m_serverA)), 1);
    select(m_serverB);
    QVERIFY(state.selectedServer()->hasTabMedia());
    // Copies of what B shows, taken while A's reply is still on its way.
    const QString bMedia = state.selectedServer()->tabMedia()->media.first().id;
    const int bMembers = int(state.selectedServer()->memberList().size());
    // Counts the failure of the second row too, so from here on A's outcome has been handled in
    // either case.
    QTRY_COMPARE_WITH_TIMEOUT(m_watch->count(dashboardPath(m_serverA)), 1, 10000);
    QCOMPARE(state.selectedServerIdText(), m_serverB);
    QVERIFY(state.selectedServer()->hasTabMedia());
    QCOMPARE(state.selectedServer()->tabMedia()->media.first().id, bMedia);
    QCOMPARE(int(state.selectedServer()->memberList().size()), bMembers);
    QVERIFY(state.selectedServer()->hasStorage());
    QVERIFY(!state.selectedServer()->mediaLoading());
}

void TestDashboardScreenState::olderStorageRefreshLosesToDashboardReply()
{
    DashboardScreenState &state = startState();
    waitUntilStarted();
    select(m_serverA);
    const QString storagePath = kServersPath + u'/' + m_serverA + QStringLiteral("/storage");
    // Holds back one storage reply long enough for a newer dashboard reply, which carries storage
    // as well, to come first.
    m_fixture.service().faults().delay(storagePath, 2000ms, 1);
    state.storageChanged(m_serverA);
    QTRY_COMPARE(count(storagePath), 1);
    const qint64 capacity = state.selectedServer()->storageData()->capacityBytes;
    // Sent after the storage request, so its figures are the newer ones although both are out
    // together.
    state.refreshSelectedServerData();
    // Two: the one from select and this refresh.
    QTRY_COMPARE(m_watch->count(dashboardPath(m_serverA)), 2);
    // What the late storage reply would bring.
    m_fixture.service().state().servers.byId(m_serverA)->capacityBytes = capacity * 2;
    // The delayed answer is made when the delay ends, so it brings the doubled capacity. The old
    // figure must still stand once it has been handled.
    QTRY_COMPARE_WITH_TIMEOUT(m_watch->count(storagePath), 1, 10000);
    QCOMPARE(state.selectedServer()->storageData()->capacityBytes, capacity);
    m_fixture.service().state().servers.byId(m_serverA)->capacityBytes = capacity;

    // A refresh that is the newest request does set the storage.
    m_fixture.service().state().servers.byId(m_serverA)->capacityBytes = capacity * 3;
    state.storageChanged(m_serverA);
    QTRY_COMPARE(state.selectedServer()->storageData()->capacityBytes, capacity * 3);
    // The record lives on in the service for the tests that follow, so its capacity is put back.
    m_fixture.service().state().servers.byId(m_serverA)->capacityBytes = capacity;
}

void TestDashboardScreenState::overlappingListLoadsKeepTheNewest()
{
    DashboardScreenState &state = startState();
    waitUntilStarted();
    // A focus reload whose reply, taken while B is still listed, arrives after the leave's reload.
    FaultRule slow;
    slow.method = "GET";
    slow.path = kServersPath;
    slow.action = FaultRule::Action::Delay;
    slow.delay = 1500ms;
    // Fixes the answer at arrival, while B is still listed. Without this the delayed answer would
    // be made after the leave, list one server like the newer reply, and prove nothing.
    slow.answerOnArrival = true;
    slow.times = 1;
    m_fixture.service().faults().add(slow);
    // One second past the 60 s a list must be old before a focus reloads it.
    m_clock->advance(61s);
    state.onWindowFocus();
    // The focus reload has to reach the service first and use up the one-time rule; otherwise the
    // leave's own reload would be the slow one.
    QTRY_COMPARE(count(kServersPath), 2);
    awaitTask(state.leaveServer(m_serverB));
    // The first load and the leave's reload. The focus reload, sent between them, is still out.
    QTRY_COMPARE(m_watch->count(kServersPath), 2);
    QCOMPARE(state.servers()->rowCount(), 1);
    // Now the old answer with two servers has arrived, and the list must stay at one.
    QTRY_COMPARE_WITH_TIMEOUT(m_watch->count(kServersPath), 3, 10000);
    QCOMPARE(state.servers()->rowCount(), 1);
    QCOMPARE(state.serverList().first().id, m_serverA);
    QCOMPARE(state.notificationMessage(), QStringLiteral("Left server successfully."));
    // Leaving took lin out of B at the service, and later tests expect two servers again.
    m_fixture.service().state().servers.byId(m_serverB)->members.append({m_userId, wire_time::now()});
}

void TestDashboardScreenState::bannerKeepOrReplace_data()
{
    QTest::addColumn<QString>("current");
    QTest::addColumn<QString>("incoming");
    QTest::addColumn<QString>("expected");
    // The test function uses the same fixed moment, and the two must stay equal: the Expires
    // values are counted from it.
    const QDateTime now = QDateTime::fromSecsSinceEpoch(1'800'000'000, Qt::UTC);
    // A URL whose Expires lies the given seconds after that moment: 61 gives Expires=1800000061.
    const auto signedUrl = [&](const char *path, qint64 secondsAhead) {
        return QStringLiteral("https://cdn.test/%1?Expires=%2&Signature=x").arg(QLatin1String(path)).arg(now.toSecsSinceEpoch() + secondsAhead);
    };
    // Static, because the rows run after this function has returned and the folder is deleted with
    // its object.
    static QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("banner.png"));
    QFile touch(file);
    // An empty file is enough, since only its existence is to matter. "gone.png" is never created.
    touch.open(QIODevice::WriteOnly);
    touch.close();
    const QString missing = dir.filePath(QStringLiteral("gone.png"));

    // This row and the next mark the border: 61 s left keeps the held URL, exactly 60 s does not.
    QTest::newRow("held lives longer than 60 s") << signedUrl("b/1.png", 61) << signedUrl("b/1.png", 3600) << signedUrl("b/1.png", 61);
    QTest::newRow("held expires within 60 s") << signedUrl("b/1.png", 60) << signedUrl("b/1.png", 3600) << signedUrl("b/1.png", 3600);
    QTest::newRow("held Expires unreadable") << QStringLiteral("https://cdn.test/b/1.png?Expires=soon") << signedUrl("b/1.png", 3600)
                                             << signedUrl("b/1.png", 3600);
    // A URL without Expires has no end to reach, so it stays; in the row above the value is there
    // but cannot be read, and the incoming URL wins.
    QTest::newRow("held without Expires") << QStringLiteral("https://cdn.test/b/1.png") << signedUrl("b/1.png", 3600)
                                          << QStringLiteral("https://cdn.test/b/1.png");
    QTest::newRow("another path") << signedUrl("b/1.png", 3600) << signedUrl("b/2.png", 3600) << signedUrl("b/2.png", 3600);
    QTest::newRow("nothing held") << QString() << signedUrl("b/1.png", 3600) << signedUrl("b/1.png", 3600);
    // Spaces alone count as blank, just like no value.
    QTest::newRow("blank removes a URL") << signedUrl("b/1.png", 3600) << QStringLiteral("  ") << QString();
    QTest::newRow("blank keeps a local file") << file << QString() << file;
    QTest::newRow("blank drops a missing file") << missing << QString() << QString();
    QTest::newRow("blank with nothing held") << QString() << QString() << QString();
    QTest::newRow("a URL replaces a local file") << file << signedUrl("b/1.png", 3600) << signedUrl("b/1.png", 3600);
}

void TestDashboardScreenState::bannerKeepOrReplace()
{
    QFETCH(QString, current);
    QFETCH(QString, incoming);
    QFETCH(QString, expected);
    const QDateTime now = QDateTime::fromSecsSinceEpoch(1'800'000'000, Qt::UTC);
    // Only a null text becomes "no value". The two spaces of the blank row pass as text, so
    // resolveMediaUrl itself has to recognise them.
    const auto optional = [](const QString &text) { return text.isNull() ? std::nullopt : std::optional<QString>(text); };
    QCOMPARE(DashboardScreenState::resolveMediaUrl(optional(current), optional(incoming), now).value_or(QString()), expected);
}

void TestDashboardScreenState::focusReloadsListAfterSixtySeconds()
{
    DashboardScreenState &state = startState();
    waitUntilStarted();
    const QString banner = state.serverList().first().bannerUrl.value_or(QString());
    // Without an Expires the banner would not be a signed URL, and the comparison at the end would
    // say nothing about keeping one.
    QVERIFY2(QUrlQuery(QUrl(banner)).hasQueryItem(QStringLiteral("Expires")), qPrintable(banner));
    // Gathered from the signal, so even a flag that goes up and down between two checks is
    // noticed.
    bool loadingShown = false;
    const QMetaObject::Connection watch = connect(&state, &DashboardScreenState::serversLoadingChanged, this,
                                                  [&] { loadingShown = loadingShown || state.serversLoading(); });

    // The list is 30 s old at the first focus and 59 s at the second, so neither reloads. A
    // refused focus must not restart the count either: the next one comes only 2 s later, at 61 s,
    // and does reload.
    m_clock->advance(30s);
    state.onWindowFocus();
    m_clock->advance(29s);
    state.onWindowFocus();
    // Lets a request sent by mistake get out before the count is checked.
    QCoreApplication::processEvents();
    QCOMPARE(count(kServersPath), 1);

    m_clock->advance(2s);
    state.onWindowFocus();
    QTRY_COMPARE(m_watch->count(kServersPath), 2);
    QCOMPARE(count(kServersPath), 2);
    // The connection writes to a local variable by reference, and the state lives on until
    // cleanup.
    disconnect(watch);
    // A reload on focus runs in the background; the list on screen must not turn into a loading
    // view.
    QVERIFY(!loadingShown);
    // The reload's freshly signed URL of the same banner does not replace the held one.
    QCOMPARE(state.serverList().first().bannerUrl.value_or(QString()), banner);
}

void TestDashboardScreenState::storedAssetsCookie_data()
{
    QTest::addColumn<int>("secondsLeft");
    QTest::addColumn<bool>("storeHeader");
    QTest::addColumn<bool>("storeExpiry");
    QTest::addColumn<bool>("reused");
    // The border is 360 s: with that much left, the renewal 300 s before expiry is still 60 s off.
    // One second less and a new cookie is fetched at the start.
    QTest::newRow("6:05 left") << 365 << true << true << true;
    QTest::newRow("6:00 left") << 360 << true << true << true;
    QTest::newRow("5:59 left") << 359 << true << true << false;
    // Half a pair is worth nothing: a header without its expiry is not reused, nor the reverse.
    QTest::newRow("only the header") << 3600 << true << false << false;
    QTest::newRow("only the expiry") << 3600 << false << true << false;
}

void TestDashboardScreenState::storedAssetsCookie()
{
    QFETCH(int, secondsLeft);
    QFETCH(bool, storeHeader);
    QFETCH(bool, storeExpiry);
    QFETCH(bool, reused);
    // Made-up values that the service would not sign, so any fetched header differs from this one.
    const QString stored = QStringLiteral("CloudFront-Policy=p; CloudFront-Signature=s; CloudFront-Key-Pair-Id=k");
    if (storeHeader)
        awaitTask(SecureStorage::instance().write(kHeaderKey, stored));
    // Counted from the test clock, which the state goes by as well, so the border does not move on
    // a slow machine.
    if (storeExpiry)
        awaitTask(SecureStorage::instance().write(kExpiryKey, isoUtc(TimerSource::utcNow().addSecs(secondsLeft))));
    DashboardScreenState &state = startState();
    QTRY_VERIFY(!state.serversLoading());
    // These rows end with the fetch, as there is no stored expiry to time a renewal by.
    if (!reused) {
        QTRY_COMPARE(m_watch->count(kAssetsPath), 1);
        QVERIFY(state.assetsCookieHeader() != stored);
        return;
    }
    QCOMPARE(count(kAssetsPath), 0);
    QCOMPARE(state.assetsCookieHeader(), stored);
    // Renewed 300 s before the stored expiry.
    m_clock->advance(std::chrono::seconds(secondsLeft - 300 - 1));
    QCoreApplication::processEvents();
    QCOMPARE(count(kAssetsPath), 0);
    // With 365 s left the first move was 64 s and sent nothing; this second makes it 65 = 365 -
    // 300, and the renewal goes out.
    m_clock->advance(1s);
    QTRY_COMPARE(m_watch->count(kAssetsPath), 1);
    QTRY_VERIFY(state.assetsCookieHeader() != stored);
}

void TestDashboardScreenState::fetchedAssetsCookieIsStoredAsReceived()
{
    DashboardScreenState &state = startState();
    QTRY_COMPARE(m_watch->count(kAssetsPath), 1);
    // The expiry is waited for and the header is then read just once, so this test counts on the
    // header being stored first.
    QTRY_VERIFY(awaitTask(SecureStorage::instance().read(kExpiryKey)).has_value());
    const std::optional<QString> header = awaitTask(SecureStorage::instance().read(kHeaderKey));
    // What was stored must equal what the cookie jar gives for the assets.
    QCOMPARE(header, awaitTask(ApiClient::getCloudfrontAssetsCookiesHeader()));
    // All three cookies, in this order, each with a value; the first character of the key pair id
    // is checked too.
    QVERIFY(QRegularExpression(QStringLiteral("^CloudFront-Policy=[^;]+; CloudFront-Signature=[^;]+; CloudFront-Key-Pair-Id=K[^;]+$"))
                .match(header.value_or(QString()))
                .hasMatch());
    QCOMPARE(state.assetsCookieHeader(), *header);
    // The "exp" text exactly as the service wrote it: UTC with microseconds.
    const QString expiry = *awaitTask(SecureStorage::instance().read(kExpiryKey));
    QVERIFY2(QRegularExpression(QStringLiteral("^\\d{4}-\\d\\d-\\d\\dT\\d\\d:\\d\\d:\\d\\d\\.\\d{6}Z$")).match(expiry).hasMatch(),
             qPrintable(expiry));
    // The service signs by real time, so this uses the system clock and not the test clock.
    const qint64 ahead = QDateTime::currentDateTimeUtc().secsTo(DateTime::parse(expiry)->toQDateTime());
    // At most the 7200 s set in init, with 100 s of room for a slow run.
    QVERIFY(ahead > 7100 && ahead <= 7200);
    // Renewed 300 s before that expiry (past any save of the seen-media file first).
    QTRY_VERIFY(state.newMediaTracker().isLoaded());
    m_clock->advance(1s);
    // One second has already passed on the test clock, hence the + 1000. With 7200 s ahead the
    // renewal is due 6900 s after the fetch, so about 6,899,000 ms remain; 5 s either way are
    // allowed for the run itself.
    QVERIFY(std::abs(m_clock->msUntilNext() + 1000 - (ahead - 300) * 1000) < 5000);
}

void TestDashboardScreenState::assetsCookieWithoutKeyPairIdIsNotStored()
{
    // Another path's cookies from before must not stand in for the missing one.
    awaitTask(ApiClient::cookieJar()->deleteAll());
    // The service answers as usual but leaves this one cookie out, so the request succeeds with an
    // incomplete set.
    m_fixture.service().state().omittedSignedCookies = {QStringLiteral("CloudFront-Key-Pair-Id")};
    DashboardScreenState &state = startState();
    waitUntilStarted();
    // Lets a pending save of the seen marks run, so that it is not among the timers counted below.
    m_clock->advance(1s);
    QCOMPARE(m_watch->count(kAssetsPath), 1);
    // The timer left is the one for the next assets fetch: an incomplete set is not stored, but it
    // does not end the attempts.
    QCOMPARE(m_clock->pendingCount(), 1);
    QCOMPARE(state.assetsCookieHeader(), QString());
    QCOMPARE(awaitTask(SecureStorage::instance().read(kHeaderKey)), std::nullopt);
    QCOMPARE(awaitTask(SecureStorage::instance().read(kExpiryKey)), std::nullopt);
    m_state.reset();
    // The jar was emptied above, so the session is set up afresh for the tests that follow. The
    // state is gone by then and does not see the change.
    signIn();
}

void TestDashboardScreenState::unreadableStoreStillLoadsTheList()
{
    QTemporaryDir dir;
    {
        // In a block of its own, so the writer is gone before the file is overwritten.
        SecureStorage writer(dir.path());
        awaitTask(writer.write(kHeaderKey, QStringLiteral("CloudFront-Policy=p")));
    }
    QFile file(dir.filePath(QStringLiteral("secure_storage.dat")));
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(QByteArray(64, 'x'));
    file.close();
    // A store that first meets the file damaged; one that had read it would answer from memory.
    SecureStorage damaged(dir.path());
    // Set before the start, which logs it. QTest fails the test if the message never comes, so
    // this also checks that the failure was reported.
    QTest::ignoreMessage(QtDebugMsg, QRegularExpression(QStringLiteral("^Failed to read stored assets cloudfront cookie: ")));
    DashboardScreenState &state = startState(&damaged);
    QTRY_VERIFY(!state.serversLoading());
    QCOMPARE(state.servers()->rowCount(), 2);
    // The failed read counts as no stored cookie, so a new one is fetched.
    QTRY_COMPARE(m_watch->count(kAssetsPath), 1);
    QTRY_VERIFY(!state.assetsCookieHeader().isEmpty());
    // The state's writes to this store have ended before it goes.
    QTRY_VERIFY(awaitTask(damaged.read(kExpiryKey)).has_value());
    // cleanup would come too late: the store is a local and ends with this function, while the
    // state still refers to it.
    m_state.reset();
}

void TestDashboardScreenState::pastExpiryNeverRenewsInALoop()
{
    // Each cookie has run out a minute before it arrives, so "300 s before expiry" always lies in
    // the past, and only a least wait keeps the state from asking without pause.
    m_fixture.service().setSignedCookieLifetime(-60s);
    startState();
    waitUntilStarted();
    m_clock->advance(1s);
    // Time on the test clock since the start, including the second just spent on the save of the
    // marks.
    std::chrono::milliseconds elapsed{1s};
    for (int renewal = 0; renewal < 12; ++renewal) {
        // The next timer is set only once a reply has been handled; until then there is nothing to
        // measure.
        QTRY_COMPARE(m_clock->pendingCount(), 1);
        const auto wait = std::chrono::milliseconds(m_clock->msUntilNext());
        // 30 s from the reply before (the first second went by before the loop).
        QVERIFY2(wait >= (renewal == 0 ? 29s : 30s), qPrintable(QString::number(wait.count())));
        // Stops before the renewal that would fall at 5 minutes or later.
        if (elapsed + wait >= 5min)
            break;
        elapsed += wait;
        const int before = m_watch->count(kAssetsPath);
        m_clock->advance(wait);
        QTRY_COMPARE(m_watch->count(kAssetsPath), before + 1);
    }
    // With waits of exactly 30 s the renewals fall at 30, 60 and so on to 270 s: nine of them, ten
    // requests with the first. Slightly longer waits may cost one, hence the 9 below.
    QVERIFY(count(kAssetsPath) <= 10);
    QVERIFY(count(kAssetsPath) >= 9);
}

void TestDashboardScreenState::serverCookieReuseAndRenewal()
{
    DashboardScreenState &state = startState();
    waitUntilStarted();
    select(m_serverA);
    QTRY_COMPARE(m_watch->count(cookiePath(m_serverA)), 1);
    QTRY_VERIFY(!state.selectedServer()->cookieHeader().isEmpty());

    // Renewed 1500 s after it was fetched, whatever its expiry.
    m_clock->advance(1499s);
    // Gives a renewal that came too early the chance to show up in the count.
    QCoreApplication::processEvents();
    QCOMPARE(count(cookiePath(m_serverA)), 1);
    // The cookie lives 7200 s, so the rule for the assets cookie would wait 6900 s; a server's
    // cookie is renewed by its age instead.
    m_clock->advance(1s);
    QTRY_COMPARE(m_watch->count(cookiePath(m_serverA)), 2);

    // Away and back within 20 minutes: the cookie held is reused.
    select(m_serverB);
    QTRY_COMPARE(m_watch->count(cookiePath(m_serverB)), 1);
    QTRY_VERIFY(!state.selectedServer()->cookieHeader().isEmpty());
    // 1200 s, which is short of B's own renewal at 1500 s, so B's count stays at one while A's
    // cookie ages to the limit for reuse.
    m_clock->advance(20min);
    select(m_serverA);
    QTRY_VERIFY(!state.selectedServer()->cookieHeader().isEmpty());
    QCoreApplication::processEvents();
    // Still the first fetch and its renewal: the return to A cost no request.
    QCOMPARE(count(cookiePath(m_serverA)), 2);
    QCOMPARE(count(cookiePath(m_serverB)), 1);
    // The header must be A's again, not the one of B that was shown in between.
    QCOMPARE(state.selectedServer()->cookieHeader(), *awaitTask(ApiClient::getCloudfrontCookiesHeader(m_serverA)));
}

void TestDashboardScreenState::serverCookieReplyAfterDeselectionChangesNothing()
{
    DashboardScreenState &state = startState();
    waitUntilStarted();
    m_clock->advance(1s);
    // Only the assets renewal is waiting. This is the figure the last line has to find again.
    QCOMPARE(m_clock->pendingCount(), 1);
    m_fixture.service().faults().delay(cookiePath(m_serverA), 1000ms, 1);
    state.selectServer(m_serverA);
    // The cookie request must be on its way before the server is deselected, or no late reply
    // would come.
    QTRY_COMPARE(count(cookiePath(m_serverA)), 1);
    // A tap on the selected server deselects it.
    state.tapServer(m_serverA);
    QVERIFY(!state.hasSelectedServer());
    QTRY_COMPARE_WITH_TIMEOUT(m_watch->count(cookiePath(m_serverA)), 1, 10000);
    // Queued behind the state's own read of the jar, so its continuation has run.
    awaitTask(ApiClient::getCloudfrontCookiesHeader(m_serverA));
    // Past any save of the seen-media marks, long before the assets renewal.
    m_clock->advance(1s);
    QCOMPARE(state.selectedServer()->cookieHeader(), QString());
    // A reply taken for the deselected server would have set a renewal of its own and made this 2.
    QCOMPARE(m_clock->pendingCount(), 1);
}

void TestDashboardScreenState::failureLogsCarryNoSecrets()
{
    QStringList lines;
    // A message handler is a plain function and cannot capture the local list, so it reaches the
    // list through this static pointer.
    static QStringList *sink = nullptr;
    sink = &lines;
    const QtMessageHandler previous = qInstallMessageHandler([](QtMsgType, const QMessageLogContext &, const QString &text) {
        if (sink)
            sink->append(text);
    });
    // The failures are logged in this category at debug level; without the rule there might be no
    // lines to search.
    QLoggingCategory::setFilterRules(QStringLiteral("corvalen.dashboard.debug=true"));
    // The first of two failures that write a log line; the storage refresh further down is the
    // second.
    m_fixture.service().faults().failWith(kAssetsPath, 500, R"({"message":"Signing failed."})", 1);
    DashboardScreenState &state = startState();
    waitUntilStarted();
    select(m_serverA);
    QTRY_COMPARE(m_watch->count(cookiePath(m_serverA)), 1);
    // A real cookie has to be held, or there would be no values to look for in the log.
    QTRY_VERIFY(!state.selectedServer()->cookieHeader().isEmpty());
    m_fixture.service().faults().failWith(kServersPath + u'/' + m_serverA + QStringLiteral("/storage"), 503, R"({"message":"Busy."})", 1);
    awaitTask(state.selectedServer()->refreshServerStorage(m_serverA));
    const QString cookies = state.selectedServer()->cookieHeader();
    // Put back before the checks, so their own output takes the usual way; the pointer is cleared
    // because the list ends with this function.
    qInstallMessageHandler(previous);
    sink = nullptr;
    QLoggingCategory::setFilterRules(QString());

    // value(0) gives an empty text if no such line was logged, so the check below fails and prints
    // the log instead of reading past the end.
    const QString assetsLine = lines.filter(QStringLiteral("Failed to fetch assets cloudfront signed cookie: ")).value(0);
    QVERIFY2(assetsLine.contains(QStringLiteral("500")) && assetsLine.contains(QStringLiteral("Signing failed.")), qPrintable(lines.join(u'\n')));
    QVERIFY(lines.filter(QStringLiteral("Failed to refresh server storage: ")).size() == 1);
    for (const QString &line : lines) {
        QVERIFY2(!line.contains(m_accessToken), qPrintable(line));
        QVERIFY2(!line.contains(QStringLiteral("CloudFront-")), qPrintable(line));
        // Takes all that follows the first "=", so a value with "=" inside is searched for whole:
        // "CloudFront-Signature=ab==" gives "ab==".
        for (const QString &part : cookies.split(QStringLiteral("; ")))
            QVERIFY2(!line.contains(part.section(u'=', 1)), qPrintable(line));
    }
}

void TestDashboardScreenState::uploadCompletion_data()
{
    QTest::addColumn<QString>("mediaContext");
    QTest::addColumn<bool>("selected");
    QTest::addColumn<int>("polls");
    // The upload is added with its thumbnail hidden for two looks, so two polls come back without
    // it and the third ends the polling.
    QTest::newRow("image") << QStringLiteral("server-image") << true << 3;
    QTest::newRow("audio") << QStringLiteral("server-audio") << true << 0;
    QTest::newRow("server no longer selected") << QStringLiteral("server-image") << false << 0;
}

void TestDashboardScreenState::uploadCompletion()
{
    QFETCH(QString, mediaContext);
    QFETCH(bool, selected);
    QFETCH(int, polls);
    DashboardScreenState &state = startState();
    waitUntilStarted();
    select(m_serverA);
    // The cookie request is waited for, so it cannot slip into the log after the count taken
    // below.
    QTRY_COMPARE(m_watch->count(cookiePath(m_serverA)), 1);
    // Added after the first dashboard load, so only a reload can bring the item into the list.
    const QString mediaId = addMedia(m_serverA, mediaContext, 2);
    const QString itemPath = kServersPath + u'/' + m_serverA + QStringLiteral("/media/") + mediaId;
    if (!selected)
        state.tapServer(m_serverA);
    // The whole log, since in the deselected row no request of any kind may follow.
    const qsizetype beforeCompletion = m_fixture.service().requestLog().entries().size();

    state.mediaUploaded(m_serverA, mediaContext, mediaId);
    if (!selected) {
        QCoreApplication::processEvents();
        // Long enough for several polls, had one been started.
        m_clock->advance(10s);
        QCoreApplication::processEvents();
        QCOMPARE(m_fixture.service().requestLog().entries().size(), beforeCompletion);
        QCOMPARE(state.selectedServer()->tab().index(), int(ServerMediaTab::videos));
        m_fixture.service().state().media.remove(mediaId);
        return;
    }
    QCOMPARE(state.selectedServer()->tab().mediaContext(), mediaContext);
    // Two: the selection and the reload that comes with the move to the upload's tab.
    QTRY_COMPARE(m_watch->count(dashboardPath(m_serverA)), 2);
    QCOMPARE(dashboardTabsAsked(m_serverA).last(), mediaContext);
    // Each attempt starts with its 1 s wait, which the previous reply has already begun.
    for (int poll = 1; poll <= polls; ++poll) {
        // No request at 999 ms, one at 1000 ms. The clock must move only after the previous reply
        // has been handled, because the next wait starts there.
        m_clock->advance(999ms);
        QCOMPARE(count(itemPath), poll - 1);
        m_clock->advance(1ms);
        QTRY_COMPARE(m_watch->count(itemPath), poll);
    }
    m_clock->advance(10s);
    QCoreApplication::processEvents();
    // Another 10 s brought nothing: polling ends with the thumbnail, and for audio it never began.
    QCOMPARE(count(itemPath), polls);
    const auto item = std::find_if(state.selectedServer()->tabMedia()->media.cbegin(), state.selectedServer()->tabMedia()->media.cend(),
                                   [&](const ServerMediaItem &m) { return m.id == mediaId; });
    QVERIFY(item != state.selectedServer()->tabMedia()->media.cend());
    if (polls > 0) {
        // The key came through a poll, since the dashboard reload saw the item while its thumbnail
        // was still hidden.
        QCOMPARE(item->thumbnailS3Key, m_fixture.service().state().media.byId(mediaId)->thumbnailS3Key);
        // The image from initTestCase and the upload. A poll updates the item in place and must
        // not add it a second time.
        QCOMPARE(state.selectedServer()->tabMedia()->count, qint64(2));
        QCOMPARE(state.selectedServer()->tabMedia()->mediaContext, mediaContext);
        // The upload is the newest item and stands in the first row. The model has to show the key
        // as well, not just the data behind it.
        const QModelIndex row = state.selectedServer()->media()->index(0);
        QCOMPARE(state.selectedServer()->media()->data(row, MediaListModel::MediaIdRole).toString(), mediaId);
        QCOMPARE(state.selectedServer()->media()->data(row, MediaListModel::ThumbnailS3KeyRole), QVariant(*item->thumbnailS3Key));
    }
    m_fixture.service().state().media.remove(mediaId);
}

// The state goes while a poll's request is out: the answer that comes after it ends the poll
// without touching the state.
void TestDashboardScreenState::thumbnailPollOutlivedByItsAnswerEnds()
{
    DashboardScreenState &state = startState();
    waitUntilStarted();
    select(m_serverA);
    QTRY_COMPARE(m_watch->count(cookiePath(m_serverA)), 1);
    // Hidden for five looks, so one answer would not end the polling by itself.
    const QString mediaId = addMedia(m_serverA, QStringLiteral("server-video"), 5);
    const QString itemPath = kServersPath + u'/' + m_serverA + QStringLiteral("/media/") + mediaId;
    m_fixture.service().faults().hold(itemPath, 1);
    state.mediaUploaded(m_serverA, QStringLiteral("server-video"), mediaId);
    m_clock->advance(1s);
    // Shows that the poll's request is out, which is the moment the state has to go.
    QTRY_COMPARE(m_fixture.service().heldAnswers(), qsizetype(1));

    // Done here because cleanup finds no state left to flush.
    awaitTask(state.newMediaTracker().flush());
    m_state.reset();
    m_fixture.service().releaseHeldAnswers();
    QTRY_COMPARE(m_watch->count(itemPath), 1);
    // Time for ten more polls, had the answer started another wait.
    m_clock->advance(10s);
    QCoreApplication::processEvents();
    QCOMPARE(m_watch->count(itemPath), 1);
    // Neither the poll nor the state itself may leave a timer behind.
    QCOMPARE(m_clock->pendingCount(), 0);
    m_fixture.service().state().media.remove(mediaId);
}

void TestDashboardScreenState::defaultTabMenu()
{
    DashboardScreenState &state = startState();
    waitUntilStarted();
    // Without a selected server there is no default to show or set, so the menu has no rows.
    QCOMPARE(state.defaultTabMenuRows(ServerMediaTab::images), QVariantList());
    select(m_serverA);
    // If the row were missing, value(0) would give an empty map and the checks below would fail
    // without a crash.
    const QVariantMap current = state.defaultTabMenuRows(ServerMediaTab::videos).value(0).toMap();
    QCOMPARE(state.defaultTabMenuRows(ServerMediaTab::videos).size(), 1);
    QCOMPARE(current.value(QStringLiteral("label")).toString(), QStringLiteral("Current Default Tab"));
    QCOMPARE(current.value(QStringLiteral("iconPath")).toString(), QStringLiteral("assets/icons/checkmark.svg"));
    QCOMPARE(current.value(QStringLiteral("iconColour")).value<QColor>(), QColor::fromRgba(0xFF146919));
    QCOMPARE(current.value(QStringLiteral("enabled")).toBool(), false);
    const QVariantMap make = state.defaultTabMenuRows(ServerMediaTab::images).value(0).toMap();
    QCOMPARE(make.value(QStringLiteral("label")).toString(), QStringLiteral("Make Default Tab"));
    QCOMPARE(make.value(QStringLiteral("enabled")).toBool(), true);

    state.makeDefaultTab(ServerMediaTab::images);
    // The choice is written only after the save delay, which has to pass on the test clock.
    m_clock->advance(NewMediaTracker::saveDelay);
    QCOMPARE(state.defaultTabMenuRows(ServerMediaTab::images).value(0).toMap().value(QStringLiteral("label")).toString(),
             QStringLiteral("Current Default Tab"));
    QCOMPARE(state.defaultTabMenuRows(ServerMediaTab::videos).value(0).toMap().value(QStringLiteral("label")).toString(),
             QStringLiteral("Make Default Tab"));
    // The write itself takes real time, so the file is polled.
    QTRY_COMPARE(seenEntry(m_userId, m_serverA).value(QStringLiteral("default_media_tab")).toString(), QStringLiteral("server-image"));
}

void TestDashboardScreenState::renameReportsOnlyToADialogThatExists_data()
{
    // 0 adds no fault, so the service carries out the rename; another value is the status of the
    // refusal.
    QTest::addColumn<int>("status");
    QTest::addColumn<bool>("closeDialogFirst");
    QTest::addColumn<QStringList>("dialogSaw");
    QTest::addColumn<bool>("listReloaded");

    QTest::newRow("renamed") << 0 << false
                             << QStringList{QStringLiteral("saving"), QStringLiteral("saved"),
                                            QStringLiteral("success: Server name updated successfully.")}
                             << true;
    // "saved" only means that saving has ended, so a refused rename reports it too; the message
    // after it tells the outcome.
    QTest::newRow("refused") << 400 << false
                             << QStringList{QStringLiteral("saving"), QStringLiteral("saved"),
                                            QStringLiteral("error: That name is taken.")}
                             << false;
    QTest::newRow("renamed after the dialog closed") << 0 << true << QStringList{QStringLiteral("saving")} << true;
    QTest::newRow("refused after the dialog closed") << 400 << true << QStringList{QStringLiteral("saving")} << false;
}

// The reply may come after the dialog that asked has closed: its actions are then left alone,
// and the list still follows a rename that went through.
void TestDashboardScreenState::renameReportsOnlyToADialogThatExists()
{
    QFETCH(int, status);
    QFETCH(bool, closeDialogFirst);
    QFETCH(QStringList, dialogSaw);
    QFETCH(bool, listReloaded);

    DashboardScreenState &state = startState();
    waitUntilStarted();
    const QString path = kServersPath + u'/' + m_serverA;
    if (status)
        m_fixture.service().faults().failWith(path, status, R"({"message":"That name is taken."})", 1);
    // Keeps the answer back until the dialog has been closed or deliberately left open, so the
    // order does not depend on timing.
    m_fixture.service().faults().hold(path, 1);
    const qsizetype listLoads = count(kServersPath);

    // A bare object is enough: its lifetime is what tells the state whether the dialog is still
    // there.
    auto dialog = std::make_unique<QObject>();
    QStringList saw;
    // Runs the change at once, as a dialog that is on screen would.
    const DashboardScreenState::Rebuild rebuild = [&saw](const std::function<void()> &change) { change(); };
    const std::function<void(bool)> setSaving = [&saw](bool saving) {
        saw.append(saving ? QStringLiteral("saving") : QStringLiteral("saved"));
    };
    const DashboardScreenState::Notify notify = [&saw](const QString &message, NotificationType::Value type) {
        saw.append((type == NotificationType::Success ? QStringLiteral("success: ") : QStringLiteral("error: ")) + message);
    };
    state.serverNameController()->setText(QStringLiteral("Alder Hall 2"));
    // The task runs up to its first wait right here, so the state has called setSaving(true)
    // before the dialog can close.
    QCoro::Task<void> rename = state.updateServerName(m_serverA, rebuild, setSaving, notify, dialog.get());
    QTRY_COMPARE(m_fixture.service().heldAnswers(), qsizetype(1));
    if (closeDialogFirst)
        dialog.reset();
    m_fixture.service().releaseHeldAnswers();
    awaitTask(std::move(rename));

    QCOMPARE(saw, dialogSaw);
    const QList<LoggedRequest> puts = m_fixture.service().requestLog().matching("PUT", path);
    QCOMPARE(puts.size(), 1);
    // The name must be the only field sent, so that a rename touches nothing else.
    QCOMPARE(QJsonDocument::fromJson(puts.first().body).object(),
             QJsonObject({{QStringLiteral("server_name"), QStringLiteral("Alder Hall 2")}}));
    // A reload that is due is waited for first; the check after it then catches one too many, or
    // one after a refusal.
    if (listReloaded)
        QTRY_COMPARE(count(kServersPath), listLoads + 1);
    QCoreApplication::processEvents();
    QCOMPARE(count(kServersPath), listLoads + (listReloaded ? 1 : 0));
    // The rename went through at the service in two of the rows, and later tests share this
    // server.
    m_fixture.service().state().servers.byId(m_serverA)->name = QStringLiteral("Alder Hall");
}

void TestDashboardScreenState::disposeKeepsTheLastSeenMarks()
{
    startState();
    waitUntilStarted();
    select(m_serverA);
    // Read now, because the list goes with the state.
    const QString seenId = m_state->selectedServer()->tabMedia()->media.first().id;
    // Gone before the tracker's save delay: only the flush at dispose writes the marks.
    m_state.reset();
    // The write may end after the state has gone, so the file is polled until the video shown by
    // the selection is marked in it.
    QTRY_VERIFY(seenEntry(m_userId, m_serverA).value(QStringLiteral("server-video")).toArray().contains(seenId));
}

QTEST_MAIN(TestDashboardScreenState)
#include "tst_dashboard_screen_state.moc"
