/*
 * Signs a new user in for each test, shows the frame in a window and drives the log-out from the
 * settings menu. init() builds the session before the view and waits until the dashboard has
 * settled. Each test then gets the open confirmation from openLogOutConfirmation() and accepts it,
 * by a click or by calling confirm(). The outcome is read from the item tree, the service's
 * request log and the secure store. The navigator, key dispatcher and refresh service are
 * singletons that outlive the view, so cleanup() detaches what points at it before destroying it.
 */
#include <QDirIterator>
#include <QFile>
#include <QQuickItem>
#include <QQuickView>
#include <QScopeGuard>
#include <QTest>
#include <QtQml/qqmlextensionplugin.h>

#include <memory>

#include "core/frame/app_frame.h"
#include "core/frame/app_navigator.h"
#include "shared/services/early_key_dispatcher.h"
#include "core/startup/services/sign_in_restore.h"
#include "features/auth/services/account_services.h"
#include "features/auth/services/refresh_access_token_service.h"
#include "features/dashboard/models/server_media_tab.h"
#include "features/dashboard/screens/dashboard_screen.h"
#include "features/dashboard/screens/dashboard_screen_state.h"
#include "features/dashboard/services/seen_media/file_seen_media_storage.h"
#include "features/dashboard/utils/new_media/new_media_tracker.h"
#include "features/dashboard/widgets/central_menu/central_menu_state.h"
#include "features/dashboard/widgets/left_sidebar/user_tab/user_settings_profile_tab_content_state.h"
#include "shared/services/api_client.h"
#include "shared/services/cookies/persistent_cookie_jar.h"
#include "shared/services/secure_storage.h"
#include "support/qml_view.h"
#include "support/scene_points.h"
#include "support/service_fixture.h"
#include "support/visual_tree.h"

Q_IMPORT_QML_PLUGIN(CorvalenPlugin)

namespace {

// Starts with a slash, so it serves both as the path in the request log and as the tail of the
// full URL built for the cookie check.
const QString kRefresh = QStringLiteral("/user/refresh-access-token");

// What the store holds of a sign-in: the token, the assets CDN cookie and the jar's entries.
QStringList sessionKeys()
{
    // Reads the store afresh on each call and keeps only key names, so an empty list means that
    // nothing of the session is left. The token must match exactly, the two cookie groups by
    // prefix.
    QStringList keys;
    for (const auto &[key, value] : awaitTask(SecureStorage::instance().readAll())) {
        if (key == QLatin1String("access_token") || key.startsWith(QLatin1String("assets_cloudfront_signed_cookie"))
            || key.startsWith(QLatin1String("cookie_")))
            keys.append(key);
    }
    return keys;
}

} // namespace

// Log-out from User Settings in the whole frame against the local service: the sign-in screen
// replaces the dashboard and its dialog, nothing is sent, the store forgets the session, the
// seen-media marks are written, and a refresh still running cannot bring the session back.
class TestLogOut : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();
    void yesLeavesOnlyTheSignInScreenAndForgetsTheSession();
    void refreshInFlightIsJoinedAndWritesNothingBack();
    void failedStepKeepsTheSessionRenewing();

private:
    // Searches the live tree on each call and gives null when the item is absent, so the tests can
    // poll it while screens are being replaced.
    QQuickItem *find(const QString &name) const { return findItemBelow(m_view->contentItem(), name); }
    // qobject_cast passes null through, so a missing dashboard gives null here; the first wait in
    // init() relies on that.
    DashboardScreenState *dashboard() const { return qobject_cast<DashboardScreenState *>(find(QStringLiteral("dashboardScreen"))); }
    CentralMenuState *openLogOutConfirmation();

    ServiceFixture m_fixture;
    QString m_userId;
    std::unique_ptr<QQuickView> m_view;
};

void TestLogOut::initTestCase()
{
    m_fixture.start();
}

void TestLogOut::init()
{
    // The counter runs across tests: the first gets "leaver1", the second "leaver2", so no test
    // meets an account or seen-media file of an earlier one.
    static int round = 0;
    const QString email = QStringLiteral("leaver%1@corvalen.test").arg(++round);
    m_userId = m_fixture.service().addUser(email, QStringLiteral("leaver%1").arg(round), QStringLiteral("correct horse"));
    m_fixture.signIn(email, QStringLiteral("correct horse"));
    // Started by hand so that the later checks that the log-out stopped the timer have a running
    // timer to start from.
    RefreshAccessTokenService::instance().startProactiveTimer();

    // Must be set before the view is created, so that the frame opens on the dashboard with the
    // session made above.
    AppNavigator::instance().setInitialScreen(AppNavigator::Screen::Dashboard);
    m_view = createQmlView("Item { width: 1280; height: 720; MyApp { } }");
    QVERIFY(m_view);
    EarlyKeyDispatcher::instance().install(m_view.get());
    m_view->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_view.get()));
    // The waits from here on let start-up finish, so that its loads do not mix with the requests
    // the tests count, and so that a notifier found false later has really changed.
    QTRY_VERIFY(dashboard() && !dashboard()->userLoading() && dashboard()->hasUser());
    QTRY_VERIFY(find(QStringLiteral("userTab")));
    QTRY_VERIFY(!dashboard()->assetsCookieHeader().isEmpty());
    QTRY_VERIFY(DashboardScreen::isVisibleNotifier().value());
    QTRY_VERIFY(dashboard()->newMediaTracker().isLoaded());
}

void TestLogOut::cleanup()
{
    // Qt Test also runs cleanup() after a failed test, so an answer still held by a test that
    // stopped halfway is let go here.
    m_fixture.service().faults().clear();
    m_fixture.service().releaseHeldAnswers();
    // Both singletons are detached while the window still exists; after the reset below they would
    // be left with a dangling pointer.
    AppFrame::instance().setOverlayHost(nullptr);
    EarlyKeyDispatcher::instance().install(nullptr);
    m_view.reset();
}

// Clicks the gear, waits for the menu and its loads, then opens the confirmation. Any step that
// fails gives null, which the caller checks with QVERIFY; that macro returns without a value and
// so cannot be used in here.
CentralMenuState *TestLogOut::openLogOutConfirmation()
{
    m_fixture.service().requestLog().clear();
    QTest::mouseClick(m_view.get(), Qt::LeftButton, {}, centreOf(find(QStringLiteral("settingsButton"))));
    CentralMenuState *menu = nullptr;
    if (!QTest::qWaitFor([&] { return (menu = qobject_cast<CentralMenuState *>(find(QStringLiteral("userSettingsMenu")))); }))
        return nullptr;
    // The gear's refresh of the user and the profile tab's own fetch, both answered.
    auto *profile = menu->findChild<UserSettingsProfileTabContentState *>(QStringLiteral("profileState"));
    // Waiting for both requests keeps them from landing in the log after a test has cleared it. A
    // missing profile state keeps the condition false until the wait times out.
    if (!QTest::qWaitFor([&] {
            return profile && !profile->isLoading()
                && m_fixture.service().requestLog().count("GET", QStringLiteral("/secure/users/me")) == 2;
        }))
        return nullptr;
    // Tab indexes start at 0, so tabCount() is one past the last tab: the entry that asks for the
    // log-out confirmation.
    menu->tapTabButton(menu->tabCount());
    return menu->showingConfirmation() ? menu : nullptr;
}

void TestLogOut::yesLeavesOnlyTheSignInScreenAndForgetsTheSession()
{
    CentralMenuState *menu = openLogOutConfirmation();
    QVERIFY(menu);
    QVERIFY(sessionKeys().contains(QStringLiteral("access_token")));
    // A mark made just before the log-out, still waiting for its delayed write.
    dashboard()->newMediaTracker().markTabLoaded(QStringLiteral("server-x"), ServerMediaTab::images,
                                                 {QStringLiteral("marked-just-before")}, {});
    // Drops the requests made by opening the menu, so the later count of 0 speaks for the log-out
    // alone.
    m_fixture.service().requestLog().clear();

    QQuickItem *yes = nullptr;
    // The button can exist before it is shown, and a click needs it visible to land.
    QTRY_VERIFY((yes = findItemBelow(menu, QStringLiteral("confirmButton"))) && yes->isVisible());
    QTest::mouseClick(m_view.get(), Qt::LeftButton, {}, centreOf(yes));
    QTRY_VERIFY(find(QStringLiteral("authScreen")));
    QTRY_VERIFY(!find(QStringLiteral("dashboardScreen")));
    QVERIFY(!find(QStringLiteral("userSettingsMenu")));
    QVERIFY(!DashboardScreen::isVisibleNotifier().value());
    QVERIFY(!RefreshAccessTokenService::instance().isProactiveTimerActive());

    // The whole log is compared, not just the refresh path, so a request of any kind fails the
    // test.
    QCOMPARE(m_fixture.service().requestLog().entries().size(), qsizetype(0));
    QCOMPARE(sessionKeys(), QStringList());
    // Read straight from disk: the mark can only be there if the log-out wrote it out without
    // waiting for the delay.
    QFile seen(FileSeenMediaStorage::filePath(m_userId));
    QVERIFY(seen.open(QIODevice::ReadOnly));
    QVERIFY(seen.readAll().contains("marked-just-before"));

    // The next start finds no sign-in to restore and asks nothing.
    QVERIFY(!awaitTask(SignInRestore::run(SecureStorage::instance())));
    QCOMPARE(m_fixture.service().requestLog().count("POST", kRefresh), qsizetype(0));
}

void TestLogOut::refreshInFlightIsJoinedAndWritesNothingBack()
{
    CentralMenuState *menu = openLogOutConfirmation();
    QVERIFY(menu);
    // A refresh whose answer, with a new "refresh_token" cookie, comes only after the log-out began.
    m_fixture.service().faults().hold(kRefresh, 1);
    auto refreshing = RefreshAccessTokenService::instance().refreshToken();
    // Once the service holds the answer, the refresh is certain to be under way when confirm()
    // starts.
    QTRY_COMPARE(m_fixture.service().heldAnswers(), qsizetype(1));

    auto confirming = menu->confirm();
    // The log-out waits for the refresh: the dashboard and the token are still there.
    QTRY_VERIFY(!DashboardScreen::isVisibleNotifier().value());
    QVERIFY(find(QStringLiteral("dashboardScreen")));
    QVERIFY(sessionKeys().contains(QStringLiteral("access_token")));
    // No proactive refresh starts while the log-out deletes the session.
    QVERIFY(!RefreshAccessTokenService::instance().isProactiveTimerActive());

    m_fixture.service().releaseHeldAnswers();
    // Both tasks must end before the store is examined, or a late write by the refresh would go
    // unnoticed.
    awaitTask(std::move(confirming));
    awaitTask(std::move(refreshing));
    QTRY_VERIFY(find(QStringLiteral("authScreen")));
    // The log was cleared when the menu opened, so 1 is the held refresh itself; 2 would mean the
    // log-out had sent its own.
    QCOMPARE(m_fixture.service().requestLog().count("POST", kRefresh), qsizetype(1));
    QCOMPARE(sessionKeys(), QStringList());
    const QUrl refreshUrl(QStringLiteral("https://") + m_fixture.service().hostAndPort() + kRefresh);
    // sessionKeys() covers the stored entries; this asks the jar itself which cookies it would
    // still send with a refresh.
    QCOMPARE(awaitTask(ApiClient::cookieJar()->cookiesFor(refreshUrl)).size(), qsizetype(0));
    QVERIFY(!RefreshAccessTokenService::instance().isProactiveTimerActive());
}

void TestLogOut::failedStepKeepsTheSessionRenewing()
{
    CentralMenuState *menu = openLogOutConfirmation();
    QVERIFY(menu);
    // The store cannot write: a folder has taken its file's place, so the first delete fails.
    QDirIterator files(m_fixture.homePath(), {QStringLiteral("secure_storage.dat")}, QDir::Files, QDirIterator::Subdirectories);
    QVERIFY(files.hasNext());
    const QString dataPath = files.next();
    const QString aside = dataPath + QStringLiteral(".aside");
    QVERIFY(QFile::rename(dataPath, aside));
    QVERIFY(QDir().mkdir(dataPath));
    // Runs on every exit, including a failing QVERIFY. The folder has to go first, as it occupies
    // the name the file is renamed back to.
    const auto restore = qScopeGuard([&] {
        QDir().rmdir(dataPath);
        QFile::rename(aside, dataPath);
    });

    bool failed = false;
    try {
        awaitTask(menu->confirm());
    } catch (const std::exception &) {
        failed = true;
    }
    QVERIFY(failed);
    QVERIFY(find(QStringLiteral("dashboardScreen")));
    QVERIFY(!find(QStringLiteral("authScreen")));
    // The folder is still in the file's place here, so the token comes from what the store holds,
    // not from a new read of that path.
    QVERIFY(sessionKeys().contains(QStringLiteral("access_token")));
    QVERIFY(RefreshAccessTokenService::instance().isProactiveTimerActive());
}

QTEST_MAIN(TestLogOut)
#include "tst_log_out.moc"
