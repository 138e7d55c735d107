/*
 * Drives the sign-in screen in a real window with simulated clicks and keys, from registering to
 * the dashboard, with its requests going to a local service. The window, the engine and the
 * application are started once and shared, and the tests must run in their declared order because
 * each starts on the page where the one before it ended. Items are found by object name and
 * clicked at their centre, after which the tests check focus, the request log and the
 * notification. Holding an answer back at the service makes room to press Enter a second time
 * while a request is under way.
 */
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSignalSpy>
#include <QTest>
#include <QtQml/qqmlextensionplugin.h>

#include <memory>

#include "core/frame/app_navigator.h"
#include "shared/services/early_key_dispatcher.h"
#include "core/startup/app_fonts.h"
#include "core/startup/services/window_preparation.h"
#include "core/window/services/window_lifecycle_service.h"
#include "core/window/services/window_manager.h"
#include "features/auth/screens/auth_screen_state.h"
#include "features/auth/screens/forgot_password_screen_state.h"
#include "features/auth/screens/register_screen_state.h"
#include "features/auth/services/refresh_access_token_service.h"
#include "core/startup/my_app.h"
#include "support/main_window.h"
#include "support/posted_events.h"
#include "support/service_fixture.h"

Q_IMPORT_QML_PLUGIN(CorvalenPlugin)

using namespace std::chrono_literals;

// The sign-in screen in the application's frame, in a real window: focus and Enter on every
// page, the fade to the dashboard, and screenshots of the three pages.
class TestAuthScreenUi : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void registerByKeyboard();
    void forgotPasswordEnterOnlyWhenValid();
    void logInByKeyboardFadesToTheDashboard();

private:
    // Gives null when no such item exists at the moment, which the last test uses to see that the
    // sign-in screen is gone.
    QQuickItem *item(const QString &name) const;
    QQuickItem *input(const QString &field) const;
    AuthScreenState *screen() const { return qobject_cast<AuthScreenState *>(item(QStringLiteral("authScreen"))); }
    void click(QQuickItem *target) const;
    void type(const QString &text) const;
    void switchTo(const QString &link, qreal position) const;
    void waitForBannerUp() const;
    void saveScreenshot(const char *name) const;
    // Finds a page's state by its type. It is null until that page has been shown for the first
    // time.
    template <typename State> State *page() const { return m_window->contentItem()->findChild<State *>(); }

    ServiceFixture m_fixture;
    QQmlEngine m_engine;
    std::unique_ptr<QQuickWindow> m_window;
    // Declared last and so destroyed first, before the window and the engine it runs with.
    std::unique_ptr<MyApp> m_app;
};

void TestAuthScreenUi::initTestCase()
{
    // The service is up and knows the account before the application starts.
    m_fixture.start();
    QVERIFY(!m_fixture.service().addUser(QStringLiteral("ada@corvalen.test"), QStringLiteral("ada"),
                                         QStringLiteral("Correct horse 1!")).isEmpty());
    m_window = bootMainWindow(m_engine);
    QVERIFY(m_window);
    WindowPreparation::prepare(StartupWindowValues::from({}, WindowManager::screenAreas()));
    QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
    m_app = std::make_unique<MyApp>(false, 1.0);
    QVERIFY(m_app->run(m_engine, *m_window));
    // The application must have opened on the sign-in screen, where the first test begins.
    QVERIFY(screen());
    // Keys reach only the active window; other ui tests share the display.
    m_window->requestActivate();
    QVERIFY(QTest::qWaitForWindowActive(m_window.get()));
    // The picture shows the screen faded in; the checks do not depend on it.
    if (!QTest::qWaitFor([this] { return item(QStringLiteral("videoBackgroundLayer"))->opacity() == 1.0; }))
        qWarning("The picture shows the screen before it faded in");
    saveScreenshot("auth-log-in.png");
}

void TestAuthScreenUi::cleanupTestCase()
{
    RefreshAccessTokenService::instance().stopProactiveTimer();
    // The application was given a reference to the window, so it has to go before it.
    m_app.reset();
    m_window.reset();
}

QQuickItem *TestAuthScreenUi::item(const QString &name) const
{
    return m_window->contentItem()->findChild<QQuickItem *>(name);
}

QQuickItem *TestAuthScreenUi::input(const QString &field) const
{
    // The named item is the whole field. Typing and focus belong to the text input inside it,
    // which the field offers as a property.
    return item(field)->property("input").value<QQuickItem *>();
}

void TestAuthScreenUi::click(QQuickItem *target) const
{
    const QPointF centre(target->width() / 2, target->height() / 2);
    // The click lands on whatever lies at that point of the window, so the target must be in view
    // and no longer moving.
    QTest::mouseClick(m_window.get(), Qt::LeftButton, {}, target->mapToScene(centre).toPoint());
}

void TestAuthScreenUi::type(const QString &text) const
{
    // Sends one key per character through Latin-1, so texts typed here should stay within plain
    // ASCII.
    for (const QChar c : text)
        QTest::keyClick(m_window.get(), c.toLatin1());
}

void TestAuthScreenUi::switchTo(const QString &link, qreal position) const
{
    click(item(link));
    // Waits for the slide to end, since the next click would otherwise aim at a place the item is
    // just leaving.
    QTRY_COMPARE(screen()->position(), position);
}

void TestAuthScreenUi::waitForBannerUp() const
{
    // The card slides up over 300 ms; only the picture waits for it.
    for (QQuickItem *slot : m_window->contentItem()->findChildren<QQuickItem *>()) {
        // Slots are recognised by their shownIdentity property, which other items lack. An empty
        // one means that the slot shows no card and there is nothing to wait for.
        if (slot->property("shownIdentity").isValid() && !slot->property("shownIdentity").toString().isEmpty()) {
            const bool up = QTest::qWaitFor([slot] {
                auto *card = slot->property("current").value<QQuickItem *>();
                // The card has settled when its shift reaches 0.5.
                return card && card->property("shift").toReal() == 0.5;
            });
            if (!up)
                qWarning("The picture shows the banner before it settled");
        }
    }
}

void TestAuthScreenUi::saveScreenshot(const char *name) const
{
    // Without this variable no picture is taken, and the tests run the same.
    const QString dir = qEnvironmentVariable("CORVALEN_TEST_TMP");
    if (!dir.isEmpty())
        m_window->grabWindow().save(dir + u'/' + QLatin1String(name));
}

void TestAuthScreenUi::registerByKeyboard()
{
    switchTo(QStringLiteral("registerLink"), 0.0);
    click(input(QStringLiteral("registerEmail")));
    // Focus has to be in the first field, because from here on only Enter moves it: email,
    // username, password, confirmation.
    QVERIFY(input(QStringLiteral("registerEmail"))->hasActiveFocus());
    type(QStringLiteral("grace@corvalen.test"));
    QTest::keyClick(m_window.get(), Qt::Key_Return);
    QVERIFY(input(QStringLiteral("registerUsername"))->hasActiveFocus());
    type(QStringLiteral("grace"));
    QTest::keyClick(m_window.get(), Qt::Key_Return);
    QVERIFY(input(QStringLiteral("registerPassword"))->hasActiveFocus());
    type(QStringLiteral("Abcdef1!"));
    QTest::keyClick(m_window.get(), Qt::Key_Return);
    QVERIFY(input(QStringLiteral("registerConfirmation"))->hasActiveFocus());

    // A confirmation that does not match: Enter sends nothing.
    type(QStringLiteral("Abcdef1"));
    // Set up just before Enter. Sending a request would change loading, so a count of zero shows
    // that nothing was sent.
    QSignalSpy registering(page<RegisterScreenState>(), &AuthPageState::loadingChanged);
    QTest::keyClick(m_window.get(), Qt::Key_Return);
    // Lets anything queued by the key press run first, so that a late request would still be
    // counted.
    deliverPostedEvents();
    QCOMPARE(registering.count(), 0);

    // Enter again while the answer is held sends nothing more.
    m_fixture.service().faults().hold(QStringLiteral("/user/register"));
    // Completes "Abcdef1" to "Abcdef1!", which now matches the password.
    type(QStringLiteral("!"));
    QTest::keyClick(m_window.get(), Qt::Key_Return);
    // The second Enter must fall while the request is waiting, so the service has to have received
    // it first.
    QTRY_COMPARE(m_fixture.service().heldAnswers(), 1);
    QTest::keyClick(m_window.get(), Qt::Key_Return);
    // Ends the hold for later requests. The answer already held back goes out with the next call.
    m_fixture.service().faults().clear();
    m_fixture.service().releaseHeldAnswers();
    QTRY_COMPARE(screen()->notificationMessage(), QStringLiteral("Registration successful. You can now log in."));
    // One request in all: neither the Enter with the wrong confirmation nor the one during loading
    // reached the service.
    QCOMPARE(m_fixture.service().requestLog().count("POST", QStringLiteral("/user/register")), 1);
    waitForBannerUp();
    saveScreenshot("auth-register.png");
}

void TestAuthScreenUi::forgotPasswordEnterOnlyWhenValid()
{
    // The test before ended on the register page. The way to the forgot-password page leads
    // through the log-in page in the middle.
    switchTo(QStringLiteral("registerLogInLink"), 1.0);
    switchTo(QStringLiteral("forgotPasswordLink"), 2.0);
    click(input(QStringLiteral("forgotPasswordEmail")));
    // The domain has no dot yet, so the address is not valid. The ".test" typed further down
    // completes it.
    type(QStringLiteral("ada@corvalen"));
    // The page's state exists only now that the page has been shown, so the spy cannot be set up
    // earlier.
    QSignalSpy sending(page<ForgotPasswordScreenState>(), &AuthPageState::loadingChanged);
    QTest::keyClick(m_window.get(), Qt::Key_Return);
    deliverPostedEvents();
    QCOMPARE(sending.count(), 0);
    type(QStringLiteral(".test"));
    QTest::keyClick(m_window.get(), Qt::Key_Return);
    QTRY_COMPARE(m_fixture.service().requestLog().count("POST", QStringLiteral("/user/forgot-password")), 1);
    // The request is logged before its answer is shown, so the notification needs a wait of its
    // own.
    QTRY_COMPARE(screen()->notificationPage(), AuthView::ForgotPassword);
    waitForBannerUp();
    saveScreenshot("auth-forgot-password.png");
}

void TestAuthScreenUi::logInByKeyboardFadesToTheDashboard()
{
    switchTo(QStringLiteral("forgotPasswordLogInLink"), 1.0);
    click(input(QStringLiteral("logInEmail")));
    type(QStringLiteral("ada@corvalen.test"));
    QTest::keyClick(m_window.get(), Qt::Key_Return);
    QVERIFY(input(QStringLiteral("logInPassword"))->hasActiveFocus());
    type(QStringLiteral("Correct horse 1!"));

    m_fixture.service().faults().hold(QStringLiteral("/user/log-in"));
    // Set up before Enter, so that the change of screen is caught however soon the answer comes.
    QSignalSpy screens(&AppNavigator::instance(), &AppNavigator::screenChanged);
    QTest::keyClick(m_window.get(), Qt::Key_Return);
    QTRY_COMPARE(m_fixture.service().heldAnswers(), 1);
    // Pressed while the answer is held back. It must not send a second request, which the count
    // below confirms.
    QTest::keyClick(m_window.get(), Qt::Key_Return);
    m_fixture.service().faults().clear();
    m_fixture.service().releaseHeldAnswers();
    QVERIFY(screens.wait(10000));
    QCOMPARE(m_fixture.service().requestLog().count("POST", QStringLiteral("/user/log-in")), 1);

    // The dashboard fades in over the sign-in screen.
    QQuickItem *dashboard = item(QStringLiteral("dashboardScreen"));
    QVERIFY(dashboard);
    // Checked right after the change of screen: an opacity already at 1 would mean that the
    // dashboard appeared without a fade.
    QVERIFY(dashboard->opacity() < 1.0);
    QTRY_COMPARE(dashboard->opacity(), 1.0);
    // The sign-in screen stays beneath the dashboard during the fade and may be removed a little
    // after it, hence the wait.
    QTRY_VERIFY(!item(QStringLiteral("authScreen")));
}

QTEST_MAIN(TestAuthScreenUi)
#include "tst_auth_screen_ui.moc"
