/*
 * Tests the sign-in screen without a window by writing to its pages' text controllers, calling the
 * page state's action and waiting for loading to end. What follows is checked in the service's
 * request log, the stored token, the navigator and the notification. The screen is built anew for
 * each test and data row, but the service, the QML engine and the singletons live through the
 * whole run, so init and cleanup must put back what a test changed. The pages lie in a row, with
 * the position at 0 for Register, 1 for Login and 2 for ForgotPassword.
 */
#include <QNetworkAccessManager>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QSignalSpy>
#include <QTest>
#include <QtQml/qqmlextensionplugin.h>

#include <memory>

#include "core/frame/app_navigator.h"
#include "features/auth/screens/auth_screen_state.h"
#include "features/auth/screens/forgot_password_screen_state.h"
#include "features/auth/screens/log_in_screen_state.h"
#include "features/auth/screens/register_screen_state.h"
#include "features/auth/services/refresh_access_token_service.h"
#include "shared/services/api_client.h"
#include "shared/services/http/http_client.h"
#include "shared/services/secure_storage.h"
#include "support/posted_events.h"
#include "support/service_fixture.h"

// The QML module is linked in statically, so its plugin has to be named here for its types to be
// registered before AuthScreen.qml loads.
Q_IMPORT_QML_PLUGIN(CorvalenPlugin)

using namespace std::chrono_literals;

namespace {
// The one account made in initTestCase. Its password meets the register rules too: 16 characters
// with upper case, lower case, a digit and a special character.
const QString kEmail = QStringLiteral("ada@corvalen.test");
const QString kPassword = QStringLiteral("Correct horse 1!");
// Expected when a failed answer carries no message of its own, as with an empty body or a dropped
// connection.
const QString kFallback = QStringLiteral("Something went terribly wrong. Please try again.");

QString storedToken()
{
    // Blocks until the storage task is done. A missing token reads as an empty string, so a test
    // for a new token must also rule out the empty one.
    return awaitTask(SecureStorage::instance().read(QStringLiteral("access_token"))).value_or(QString());
}
} // namespace

// The sign-in screen as the application builds it, without a window: its pages' states are
// driven through their text controllers, so the fields' own rules set the flags, and their
// requests go to the local service.
class TestAuthPages : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    // Qt Test runs init and cleanup around each test function and, for the data-driven ones,
    // around each row.
    void init();
    void cleanup();

    void logInStoresTokenStartsRefreshAndLeaves();
    void logInFailures_data();
    void logInFailures();
    void answerAfterTheScreenIsGoneChangesNothing();
    void registerSendsTextsAsTypedAndShowsTheAnswer();
    void forgotPasswordSendsTheAddressAndShowsTheAnswer();
    void fieldRules_data();
    void fieldRules();
    void confirmationFollowsThePassword();
    void notificationStaysOnItsPage();
    void notificationGoesToTheNearestPageWhileMoving();
    void pagesAreMadeWhenFirstShownAndKeepTheirTexts();

private:
    // The three state getters search the screen by type and give null until the page in question
    // has been made.
    LogInScreenState *logInState() const;
    RegisterScreenState *registerState() const;
    ForgotPasswordScreenState *forgotState() const;
    QQuickItem *slotOf(const char *page) const;
    void showPage(AuthView::Value view);
    void fillLogIn(const QString &email, const QString &password);

    ServiceFixture m_fixture;
    QQmlEngine m_engine;
    // Declared after the engine, so that it is destroyed before the engine its QML objects belong
    // to.
    std::unique_ptr<AuthScreenState> m_screen;
};

void TestAuthPages::initTestCase()
{
    m_fixture.start();
    m_engine.addImportPath(QStringLiteral("qrc:/qt/qml"));
    // A failure here stops the whole run, as the log-in tests cannot work without the account.
    QVERIFY(!m_fixture.service().addUser(kEmail, QStringLiteral("ada"), kPassword).isEmpty());
}

void TestAuthPages::init()
{
    QQmlComponent component(&m_engine, QUrl(QStringLiteral("qrc:/qt/qml/Corvalen/features/auth/screens/AuthScreen.qml")));
    // The cast gives null both when the QML fails to load and when its root is of another type.
    // The component may go at the end of init, since the object it created lives on in m_screen.
    m_screen.reset(qobject_cast<AuthScreenState *>(component.create()));
    QVERIFY2(m_screen, qPrintable(component.errorString()));
    // No window gives the root item a size, so it is set by hand for the pages to be laid out.
    m_screen->setSize(QSizeF(1280, 688));
    // Requests are counted per test, so the log must start empty.
    m_fixture.service().requestLog().clear();
    // A known token from before lets a test tell the two outcomes apart: a good log-in replaces
    // it, and anything else must leave it in place.
    awaitTask(SecureStorage::instance().write(QStringLiteral("access_token"), QStringLiteral("earlier-token")));
}

void TestAuthPages::cleanup()
{
    // The screen goes first, so that nothing reset below can reach its pages. All this also runs
    // after a failed test, which may have left a fault set.
    m_screen.reset();
    m_fixture.service().faults().clear();
    // A good log-in leaves the navigator on the dashboard. The next test counts screen changes
    // from Auth, so it is taken back here.
    AppNavigator::instance().replaceScreen(AppNavigator::Auth);
    RefreshAccessTokenService::instance().stopProactiveTimer();
}

LogInScreenState *TestAuthPages::logInState() const { return m_screen->findChild<LogInScreenState *>(); }
RegisterScreenState *TestAuthPages::registerState() const { return m_screen->findChild<RegisterScreenState *>(); }
ForgotPasswordScreenState *TestAuthPages::forgotState() const { return m_screen->findChild<ForgotPasswordScreenState *>(); }

// Climbs from the page through its visual parents and returns the first banner slot found directly
// under one of them.
QQuickItem *TestAuthPages::slotOf(const char *page) const
{
    // The page sits, within a centring box, beside its banner slot.
    for (QQuickItem *item = m_screen->findChild<QQuickItem *>(QLatin1String(page)); item; item = item->parentItem()) {
        // Only direct children count: a deep search from an ancestor that the pages share could
        // return the slot of another page.
        if (auto *slot = item->findChild<QQuickItem *>(QStringLiteral("bannerSlot"), Qt::FindDirectChildrenOnly))
            return slot;
    }
    // Also reached when the page has not been made yet, because the loop then starts with null.
    return nullptr;
}

void TestAuthPages::showPage(AuthView::Value view)
{
    m_screen->switchView(view);
    // The enum values are the positions in the row, so a view can be compared with the position
    // directly. The wait runs the event loop, which lets the slide advance.
    QTRY_COMPARE(m_screen->position(), qreal(view));
}

// The log-in page must exist, which holds from the moment the screen is built.
void TestAuthPages::fillLogIn(const QString &email, const QString &password)
{
    logInState()->emailController()->setText(email);
    logInState()->passwordController()->setText(password);
}

void TestAuthPages::logInStoresTokenStartsRefreshAndLeaves()
{
    // The screen opens on the log-in page, the middle one of the row.
    QCOMPARE(m_screen->position(), 1.0);
    LogInScreenState *state = logInState();
    QVERIFY(!state->canLogIn());
    fillLogIn(kEmail, kPassword);
    QVERIFY(state->canLogIn());

    // Set up before logIn, so that the change of screen cannot be missed.
    QSignalSpy screens(&AppNavigator::instance(), &AppNavigator::screenChanged);
    state->logIn();
    // Loading is raised within the call itself, before the event loop runs.
    QVERIFY(state->loading());
    // A second call while the first is under way must be dropped. The count of one request below
    // proves it.
    state->logIn();
    QTRY_VERIFY(!state->loading());

    QCOMPARE(m_fixture.service().requestLog().count("POST", QStringLiteral("/user/log-in")), 1);
    const QString token = storedToken();
    // Comparing with the old token alone would also pass if the token had been lost, as that reads
    // as empty.
    QVERIFY(token != u"earlier-token" && !token.isEmpty());
    QVERIFY(RefreshAccessTokenService::instance().isProactiveTimerActive());
    // 840 seconds are 14 minutes.
    QCOMPARE(RefreshAccessTokenService::instance().proactiveInterval(), 840s);
    QCOMPARE(screens.count(), 1);
    QCOMPARE(AppNavigator::instance().screen(), AppNavigator::Dashboard);
    // A good log-in shows no card, since the screen is left at once.
    QCOMPARE(m_screen->notificationMessage(), QString());
}

void TestAuthPages::logInFailures_data()
{
    QTest::addColumn<QString>("password");
    QTest::addColumn<int>("status");      // 0: no fault
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<bool>("drop");
    QTest::addColumn<QString>("shown");   // empty: no card

    // No fault is set in this row: the wrong password makes the service itself refuse, and its own
    // message is shown.
    QTest::newRow("401 with message") << QStringLiteral("Wrong password 1!") << 0 << QByteArray() << false
                                      << QStringLiteral("Invalid email or password.");
    QTest::newRow("500 without body") << kPassword << 500 << QByteArray() << false << kFallback;
    QTest::newRow("no network") << kPassword << 0 << QByteArray() << true << kFallback;
    // An answer that succeeds but brings no token counts as a failure, yet it is only logged as a
    // warning and shows no card.
    QTest::newRow("200 without token") << kPassword << 200 << QByteArray(R"({"message":"Logged in."})") << false
                                       << QString();
}

void TestAuthPages::logInFailures()
{
    QFETCH(QString, password);
    QFETCH(int, status);
    QFETCH(QByteArray, body);
    QFETCH(bool, drop);
    QFETCH(QString, shown);
    // With status 0 and no drop, the request reaches the service's normal handling.
    if (status)
        m_fixture.service().faults().failWith(QStringLiteral("/user/log-in"), status, body);
    if (drop)
        m_fixture.service().faults().drop(QStringLiteral("/user/log-in"));
    // Must be set before the request is sent. It also makes the row fail if the warning never
    // comes, so the case without a card still has something to prove.
    if (shown.isEmpty())
        QTest::ignoreMessage(QtWarningMsg, "Uncaught error: Log in succeeded but access token is null.");

    LogInScreenState *state = logInState();
    fillLogIn(kEmail, password);
    state->logIn();
    QTRY_VERIFY(!state->loading());

    QCOMPARE(m_screen->notificationMessage(), shown);
    if (!shown.isEmpty()) {
        QCOMPARE(m_screen->notificationType(), NotificationType::Error);
        QCOMPARE(m_screen->notificationPage(), AuthView::Login);
    }
    // After a failure the user can try again at once, without typing anything anew.
    QVERIFY(state->canLogIn());
    // No failure may touch the session: the earlier token stays, the screen stays and no refresh
    // is scheduled. This includes the row where the service answers 200.
    QCOMPARE(storedToken(), QStringLiteral("earlier-token"));
    QCOMPARE(AppNavigator::instance().screen(), AppNavigator::Auth);
    QVERIFY(!RefreshAccessTokenService::instance().isProactiveTimerActive());
    // The fields keep what was typed.
    QCOMPARE(state->passwordController()->text(), password);
}

void TestAuthPages::answerAfterTheScreenIsGoneChangesNothing()
{
    // The service keeps its answer back until it is released, which leaves time to destroy the
    // screen while the request is under way.
    m_fixture.service().faults().hold(QStringLiteral("/user/log-in"));
    fillLogIn(kEmail, kPassword);
    logInState()->logIn();
    m_screen.reset();
    // The request must have reached the service before the release, or there would be no answer to
    // let go.
    QTRY_COMPARE(m_fixture.service().heldAnswers(), 1);
    // Watches the network manager shared by the client, since the page that sent the request is
    // gone. It is set up before the release, so the end of the reply cannot be missed.
    QSignalSpy answered(ApiClient::httpClient()->findChild<QNetworkAccessManager *>(), &QNetworkAccessManager::finished);
    m_fixture.service().releaseHeldAnswers();
    QVERIFY(answered.wait(10000));
    // Work queued by the finished reply has to run before the checks, or they would pass simply
    // because it had not happened yet.
    deliverPostedEvents();
    QCOMPARE(m_fixture.service().requestLog().count("POST", QStringLiteral("/user/log-in")), 1);
    QCOMPARE(storedToken(), QStringLiteral("earlier-token"));
    QCOMPARE(AppNavigator::instance().screen(), AppNavigator::Auth);
}

void TestAuthPages::registerSendsTextsAsTypedAndShowsTheAnswer()
{
    // The register page is made by this call, so registerState must not be used before it.
    m_screen->switchView(AuthView::Register);
    QTRY_COMPARE(m_screen->position(), 0.0);
    RegisterScreenState *state = registerState();
    // Spaces and letters beyond ASCII are sent untouched.
    const QString password = QStringLiteral(" Pässwörd 9! ");
    state->emailController()->setText(QStringLiteral("grace@corvalen.test"));
    state->usernameController()->setText(QStringLiteral("grace.h-1"));
    state->passwordController()->setText(password);
    state->confirmationController()->setText(password);
    // All four fields must hold valid text, and the confirmation must equal the password, spaces
    // included.
    QVERIFY(state->canRegister());

    state->registerAccount();
    QVERIFY(state->loading());
    // Dropped while loading, as with log-in: a single request is expected below.
    state->registerAccount();
    QTRY_VERIFY(!state->loading());
    const auto sent = m_fixture.service().requestLog().matching("POST", QStringLiteral("/user/register"));
    QCOMPARE(sent.size(), 1);
    // The body is compared byte for byte, so the order of the keys counts and the JSON has no
    // spaces between them. In UTF-8, ä is C3 A4 and ö is C3 B6, and the spaces around the password
    // must still be there.
    QCOMPARE(sent.first().body,
             QByteArray(R"({"email":"grace@corvalen.test","username":"grace.h-1","password":)")
                 + "\" P\xc3\xa4ssw\xc3\xb6rd 9! \"}");
    QCOMPARE(m_screen->notificationMessage(), QStringLiteral("Registration successful. You can now log in."));
    QCOMPARE(m_screen->notificationType(), NotificationType::Success);
    QCOMPARE(m_screen->notificationPage(), AuthView::Register);
    // Success leaves the user on the register page with the texts in place. The second attempt
    // below relies on this, as it fills in nothing.
    QCOMPARE(m_screen->position(), 0.0);
    QCOMPARE(state->emailController()->text(), QStringLiteral("grace@corvalen.test"));

    // The same again: the service's refusal in a red card.
    state->registerAccount();
    QTRY_VERIFY(!state->loading());
    QCOMPARE(m_screen->notificationMessage(), QStringLiteral("An account with this email already exists."));
    QCOMPARE(m_screen->notificationType(), NotificationType::Error);
}

void TestAuthPages::forgotPasswordSendsTheAddressAndShowsTheAnswer()
{
    // As with registering, the page comes into being with this call.
    m_screen->switchView(AuthView::ForgotPassword);
    QTRY_COMPARE(m_screen->position(), 2.0);
    ForgotPasswordScreenState *state = forgotState();
    // The capital letter and the plus sign must arrive unchanged. No account with this address is
    // added here, and the answer's wording leaves open whether one exists.
    state->emailController()->setText(QStringLiteral("Ada+reset@corvalen.test"));
    QVERIFY(state->emailValid());
    state->sendPasswordReset();
    QVERIFY(state->loading());
    QTRY_VERIFY(!state->loading());
    const auto sent = m_fixture.service().requestLog().matching("POST", QStringLiteral("/user/forgot-password"));
    QCOMPARE(sent.size(), 1);
    // The address goes out together with stage 1, in this order.
    QCOMPARE(sent.first().body, QByteArray(R"({"email":"Ada+reset@corvalen.test","stage":1})"));
    QCOMPARE(m_screen->notificationMessage(),
             QStringLiteral("If an account exists for this email, a password reset link has been sent."));
    QCOMPARE(m_screen->notificationType(), NotificationType::Success);
    QCOMPARE(m_screen->notificationPage(), AuthView::ForgotPassword);

    // Set only after the first answer has come, so it affects just the second request. The message
    // in the body is shown in place of the general fallback text.
    m_fixture.service().faults().failWith(QStringLiteral("/user/forgot-password"), 429,
                                          R"({"message":"Too many requests."})");
    state->sendPasswordReset();
    QTRY_VERIFY(!state->loading());
    QCOMPARE(m_screen->notificationMessage(), QStringLiteral("Too many requests."));
    QCOMPARE(m_screen->notificationType(), NotificationType::Error);
}

void TestAuthPages::fieldRules_data()
{
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("valid");

    // The three email fields share one set of rules, so each gets the same six rows. The field's
    // name in front keeps the row names apart, as in "logInEmail plain".
    for (const char *field : {"logInEmail", "registerEmail", "forgotPasswordEmail"}) {
        const QString name = QLatin1String(field);
        // Dot, underscore, percent, plus and minus are allowed before the at sign, and a domain of
        // several parts is accepted. The percent sign in the text is harmless, as only the row
        // name is a format string.
        QTest::addRow("%s plain", field) << name << QStringLiteral("a.b_c%d+e-f@mail.example.co") << true;
        QTest::addRow("%s no dot in domain", field) << name << QStringLiteral("ada@localhost") << false;
        // The last part of the domain needs at least two letters: ".co" above passes, ".c" does
        // not.
        QTest::addRow("%s one-letter ending", field) << name << QStringLiteral("ada@mail.c") << false;
        QTest::addRow("%s digits ending", field) << name << QStringLiteral("ada@mail.c0m") << false;
        QTest::addRow("%s space", field) << name << QStringLiteral("ada @mail.com") << false;
        QTest::addRow("%s no at", field) << name << QStringLiteral("ada.mail.com") << false;
    }
    const QString username = QStringLiteral("registerUsername");
    // Two characters are too few, while 3 and 32 are both accepted.
    QTest::newRow("username 2 characters") << username << QStringLiteral("ab") << false;
    QTest::newRow("username 3 characters") << username << QStringLiteral("a.b") << true;
    QTest::newRow("username 32 characters") << username << QString(32, u'x') << true;
    QTest::newRow("username with space") << username << QStringLiteral("ada l") << false;
    QTest::newRow("username with symbols") << username << QStringLiteral("A-d_a.9") << true;
    QTest::newRow("username with at") << username << QStringLiteral("ada@") << false;

    const QString password = QStringLiteral("registerPassword");
    QTest::newRow("password complete") << password << QStringLiteral("Abcdef1!") << true;
    QTest::newRow("password underscore counts as special") << password << QStringLiteral("Abcdef1_") << true;
    // Each refused password breaks one rule only. This one has all four kinds of character but is
    // 7 long, where "Abcdef1!" with 8 passes.
    QTest::newRow("password 7 characters") << password << QStringLiteral("Abcde1!") << false;
    QTest::newRow("password no upper case") << password << QStringLiteral("abcdef1!") << false;
    QTest::newRow("password no lower case") << password << QStringLiteral("ABCDEF1!") << false;
    QTest::newRow("password no digit") << password << QStringLiteral("Abcdefg!") << false;
    QTest::newRow("password no special") << password << QStringLiteral("Abcdefg1") << false;
    // 4 characters plus 124 make 128, a length that is still accepted.
    QTest::newRow("password 128 characters") << password << QStringLiteral("Aa1!") + QString(124, u'x') << true;

    const QString logInPassword = QStringLiteral("logInPassword");
    // Logging in does not apply the register rules: a single letter is enough.
    QTest::newRow("log-in password any text") << logInPassword << QStringLiteral("x") << true;
}

void TestAuthPages::fieldRules()
{
    QFETCH(QString, field);
    QFETCH(QString, text);
    QFETCH(bool, valid);
    // The start of the field's name picks its page, and names starting with neither word belong to
    // Login. The page must be shown first, because its fields do not exist until then.
    showPage(field.startsWith(u"register") ? AuthView::Register
             : field.startsWith(u"forgot") ? AuthView::ForgotPassword
                                           : AuthView::Login);
    auto *formField = m_screen->findChild<QQuickItem *>(field);
    QVERIFY(formField);
    auto *controller = formField->property("controller").value<TextController *>();
    controller->setText(text);

    // The form that holds the state is two visual parents above the field, so changing the nesting
    // in the QML breaks this lookup.
    QObject *state = formField->parentItem()->parentItem()->property("formState").value<QObject *>();
    QVERIFY(state);
    // Email fields on different pages use the same flag name, each on its own state. A new field
    // in the rows also needs an entry here.
    const QHash<QString, const char *> flags{
        {QStringLiteral("logInEmail"), "emailValid"},         {QStringLiteral("registerEmail"), "emailValid"},
        {QStringLiteral("forgotPasswordEmail"), "emailValid"}, {QStringLiteral("registerUsername"), "usernameValid"},
        {QStringLiteral("registerPassword"), "passwordValid"}, {QStringLiteral("logInPassword"), "passwordValid"}};
    QCOMPARE(state->property(flags.value(field)).toBool(), valid);
    controller->setText(QString());
}

void TestAuthPages::confirmationFollowsThePassword()
{
    showPage(AuthView::Register);
    RegisterScreenState *state = registerState();
    state->emailController()->setText(QStringLiteral("lin@corvalen.test"));
    state->usernameController()->setText(QStringLiteral("lin"));
    state->passwordController()->setText(QStringLiteral("Abcdef1!"));
    // One character short of the password, so a confirmation that is only its beginning does not
    // count.
    state->confirmationController()->setText(QStringLiteral("Abcdef1"));
    QVERIFY(!state->confirmationValid());
    state->confirmationController()->setText(QStringLiteral("Abcdef1!"));
    QVERIFY(state->canRegister());

    // The password changes after the confirmation: the confirmation no longer counts.
    state->passwordController()->setText(QStringLiteral("Abcdef1!x"));
    // The confirmation's own text has not changed: its flag must also be worked out again when the
    // password does.
    QVERIFY(!state->confirmationValid());
    QVERIFY(!state->canRegister());
    auto *confirmation = m_screen->findChild<QQuickItem *>(QStringLiteral("registerConfirmation"));
    auto *mark = confirmation->findChild<QQuickItem *>(QStringLiteral("mark"));
    // The mark stays visible and only turns from valid to not valid.
    QVERIFY(mark->isVisible());
    QVERIFY(!mark->property("valid").toBool());
    // Enter in the confirmation does nothing now.
    state->registerAccount();
    // Loading would have risen within the call, so there is no need to wait before checking.
    QVERIFY(!state->loading());

    state->passwordController()->setText(QStringLiteral("Abcdef1!"));
    // Putting the old password back makes the untouched confirmation count again.
    QVERIFY(state->canRegister());
    QVERIFY(mark->property("valid").toBool());
}

void TestAuthPages::notificationStaysOnItsPage()
{
    fillLogIn(kEmail, QStringLiteral("Wrong password 1!"));
    logInState()->logIn();
    QTRY_VERIFY(!logInState()->loading());
    // Started once loading is seen to have ended, so it can run slightly behind the card's own
    // time.
    QElapsedTimer shown;
    shown.start();
    QQuickItem *logInSlot = slotOf("logInScreen");
    QTRY_VERIFY(logInSlot->property("current").value<QQuickItem *>());

    m_screen->switchView(AuthView::Register);
    QTRY_COMPARE(m_screen->position(), 0.0);
    QQuickItem *registerSlot = slotOf("registerScreen");
    QVERIFY(registerSlot);
    // The card belongs to the log-in page alone, so the register page's slot must be empty
    // although it is now in view.
    QVERIFY(!registerSlot->property("current").value<QQuickItem *>());
    QCOMPARE(m_screen->banner(AuthView::Register)->message(), QString());

    m_screen->switchView(AuthView::Login);
    QTRY_COMPARE(m_screen->position(), 1.0);
    // Makes sure the trip there and back was quick enough for the card to be still due. On a very
    // slow machine it is this line that fails, not the checks of the card.
    QVERIFY(shown.elapsed() < 5000);
    QCOMPARE(m_screen->banner(AuthView::Login)->message(), QStringLiteral("Invalid email or password."));
    QVERIFY(logInSlot->property("current").value<QQuickItem *>());

    QTRY_VERIFY_WITH_TIMEOUT(m_screen->notificationMessage().isEmpty(), 6000);
    // Changing pages must not cut the card's time short. The limit is below 5 seconds because the
    // clock may have started late.
    QVERIFY(shown.elapsed() >= 4500);
    QVERIFY(!logInSlot->property("current").value<QQuickItem *>());
}

void TestAuthPages::notificationGoesToTheNearestPageWhileMoving()
{
    m_screen->switchView(AuthView::ForgotPassword);
    // Catches the row in the middle of its slide from 1 to 2.
    QTRY_VERIFY(m_screen->position() > 1.0 && m_screen->position() < 2.0);
    // At 1.3 the nearest page is Login, at 1.7 it is ForgotPassword. The event loop does not run
    // between here and the comparison, so the row cannot move on meanwhile.
    const auto nearest = m_screen->position() < 1.5 ? AuthView::Login : AuthView::ForgotPassword;
    m_screen->showNotification(QStringLiteral("Moving"), NotificationType::Attention);
    QCOMPARE(m_screen->notificationPage(), nearest);
    QCOMPARE(m_screen->banner(nearest)->message(), QStringLiteral("Moving"));

    // A newer message elsewhere takes the card away from the first page.
    QTRY_COMPARE(m_screen->position(), 2.0);
    // No type is given, so this also checks that Success is the default.
    m_screen->showNotification(QStringLiteral("Arrived"));
    QCOMPARE(m_screen->notificationPage(), AuthView::ForgotPassword);
    QCOMPARE(m_screen->notificationType(), NotificationType::Success);
    // Only one page holds a message at a time, so if the first one went to Login it must be gone
    // now.
    QCOMPARE(m_screen->banner(AuthView::Login)->message(), QString());
}

void TestAuthPages::pagesAreMadeWhenFirstShownAndKeepTheirTexts()
{
    // Only the log-in page is there at first; each other page comes with the first move to it,
    // so it is in place while the row slides.
    QVERIFY(logInState());
    QVERIFY(!registerState());
    QVERIFY(!forgotState());
    m_screen->switchView(AuthView::Register);
    // Checked without waiting: the page is made within switchView itself, before the slide begins.
    QVERIFY(registerState());
    QVERIFY(!forgotState());
    QTRY_COMPARE(m_screen->position(), 0.0);
    registerState()->usernameController()->setText(QStringLiteral("grace"));

    // Visits both other pages, so that the register page is well out of view before the return.
    showPage(AuthView::Login);
    showPage(AuthView::ForgotPassword);
    QVERIFY(forgotState());
    showPage(AuthView::Register);
    QCOMPARE(registerState()->usernameController()->text(), QStringLiteral("grace"));
    // A second state would mean the page had been made again rather than kept.
    QCOMPARE(m_screen->findChildren<RegisterScreenState *>().size(), 1);
}

QTEST_MAIN(TestAuthPages)
#include "tst_auth_pages.moc"
