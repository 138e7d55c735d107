/*
 * Sends real mouse and key events to a shown window and checks what the tab, its menu and the
 * settings dialog do with them. Before a test, an account is signed in and a new scene is built
 * around the tab. Results are then read from the state objects, from items looked up by object
 * name, from the root's refresh counter and from the service's request log. A cool-down or a
 * prepared reply has to be in the service before the settings open or the save is sent. The scene,
 * the overlay host and the key dispatcher are tied together, so they are set up and taken down in
 * a fixed order.
 */
#include <QClipboard>
#include <QColor>
#include <QCursor>
#include <QGuiApplication>
#include <QJSValue>
#include <QKeyEvent>
#include <QQuickItem>
#include <QQuickView>
#include <QSignalSpy>
#include <QTest>
#include <QtQml/qqmlextensionplugin.h>

#include <memory>

#include "core/frame/app_frame.h"
#include "shared/services/early_key_dispatcher.h"
#include "features/dashboard/widgets/central_menu/central_menu_state.h"
#include "features/dashboard/widgets/left_sidebar/user_tab/user_settings_profile_tab_content_state.h"
#include "features/dashboard/widgets/left_sidebar/user_tab/user_tab_state.h"
#include "http/http_date.h"
#include "shared/services/secure_storage.h"
#include "shared/utils/app_formatters.h"
#include "shared/utils/open_menus.h"
#include "shared/widgets/banner_notification_state.h"
#include "support/posted_events.h"
#include "support/qml_view.h"
#include "support/scene_points.h"
#include "support/service_fixture.h"
#include "support/visual_tree.h"

// A statically linked QML plugin has to be referenced from code, or its types may not be
// registered and the scene below could not load.
Q_IMPORT_QML_PLUGIN(CorvalenPlugin)

namespace {

// Counts the Escape events that get past the early handlers to the focused item.
class EscapeCounter : public QObject
{
public:
    int escapes = 0;

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        // One key click sends a press and a release; matching the press alone counts it once.
        if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent *>(event)->key() == Qt::Key_Escape)
            ++escapes;
        // Returning false passes the event on, so counting does not change what the key does.
        return false;
    }
};

// Sends one key click per character to the window, which hands it to the focused item, so the
// caller has to focus the field first. Meant for plain ASCII text that ends in a null character.
void typeText(QWindow *window, const char *text)
{
    for (const char *c = text; *c; ++c)
        QTest::keyClick(window, *c);
}

// The name and identifier here have to match those signInAlice() gives the account, since the
// tests compare against alice#AB12. The tab sits at y 600 to leave room for the menu that opens
// above it. focusTarget gives the window a focused item before any click, and refreshes counts the
// tab's requests for new user data.
const QByteArray kScene = R"(Item {
    id: root
    width: 900; height: 720
    property int refreshes: 0
    Item { id: base; anchors.fill: parent
        Rectangle { anchors.fill: parent; color: "#0E0E10" }
        Item { objectName: "focusTarget"; focus: true }
        UserTab {
            objectName: "userTab"
            x: 0; y: 600; width: 300
            username: "alice"
            identifier: "AB12"
            onUserInfoRefresh: root.refreshes++
        }
    }
    OverlayHost { id: host; objectName: "host"; anchors.fill: parent; backdrop: base
        Component.onCompleted: AppFrame.overlayHost = host }
})";

} // namespace

// The user tab in a real window against the local service: its menu (copy, Escape, zoom,
// barrier), the gear that opens User Settings with its Log Out confirmation, and the profile
// tab's cool-downs, identifier rule and save button, read from the service's request log.
class TestUserTab : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();
    void copyUsernameCopiesTheFullNameAndCloses();
    void escapeClosesTheMenuAndOnlyThenReachesTheFocus();
    void zoomStepAndBarrierCloseTheMenu();
    void gearRefreshesAndOpensUserSettingsWhoseLogOutAsks();
    void cooldownLocksTheUsernameAndLeavesTheIdentifier();
    void invalidUsernameKeepsSaveDisabled();
    void enterSendsOnlyTheChangedField_data();
    void enterSendsOnlyTheChangedField();

private:
    void signInAlice();
    // Searches the live tree on each call and gives null when nothing matches, so the tests also
    // use it to wait for a menu to disappear.
    QQuickItem *find(const QString &name) const { return findItemBelow(m_view->contentItem(), name); }
    UserTabState *tabState() const;
    QQuickItem *openSettings();
    UserSettingsProfileTabContentState *profileState() const;
    BannerNotificationState *dialogNotifications() const;

    // Shared by all the tests, so accounts from earlier ones stay in the service; signInAlice()
    // has to avoid clashes with them.
    ServiceFixture m_fixture;
    // Id of the current test's account, used to reach its record inside the service.
    QString m_aliceId;
    // Owns the window and, through it, all items the tests look up; those pointers end with
    // cleanup() at the latest.
    std::unique_ptr<QQuickView> m_view;
};

void TestUserTab::initTestCase()
{
    m_fixture.start();
}

// Runs before each test and each data row. Signing in comes first, so the scene is created with a
// session already in place.
void TestUserTab::init()
{
    signInAlice();
    // Drops the sign-in traffic, so it does not enter the request counts of a test.
    m_fixture.service().requestLog().clear();
    // Moves the real pointer to the screen's corner, away from the items whose hover effects are
    // tested.
    QCursor::setPos(0, 0);
    m_view = createQmlView(kScene);
    QVERIFY(m_view);
    // Lets the early key handlers see this window's keys before the focused item does, which the
    // Escape test depends on.
    EarlyKeyDispatcher::instance().install(m_view.get());
    m_view->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_view.get()));
    m_view->requestActivate();
    // Keyboard focus follows the active window, so typing before this point could miss its field.
    QVERIFY(QTest::qWaitForWindowActive(m_view.get()));
}

// The overlay host and the window both belong to the view, so the two singletons let go of them
// while they still exist. Resetting the view first would reverse that.
void TestUserTab::cleanup()
{
    AppFrame::instance().setOverlayHost(nullptr);
    EarlyKeyDispatcher::instance().install(nullptr);
    m_view.reset();
}

void TestUserTab::signInAlice()
{
    // A fresh alice for every test: a save locks her fields for 7 days.
    static int round = 0;
    // The counter lives as long as the process, so round 1 registers alice1 and round 2 alice2,
    // and no two tests share an account.
    const QString email = QStringLiteral("alice%1@corvalen.test").arg(++round);
    m_aliceId = m_fixture.service().addUser(email, QStringLiteral("alice%1").arg(round), QStringLiteral("correct horse"));
    Account *account = m_fixture.service().state().accounts.byId(m_aliceId);
    // Written straight into the service's record before signing in, so the session starts with the
    // name the scene shows instead of the numbered one.
    account->username = QStringLiteral("alice");
    account->identifier = QStringLiteral("AB12");
    m_fixture.signIn(email, QStringLiteral("correct horse"));
}

// The state's menuOpen changes at once on a click or key, while the menu item itself goes later.
// Tests therefore check the state directly but wait for the item to vanish.
UserTabState *TestUserTab::tabState() const
{
    return find(QStringLiteral("userTab"))->property("tabState").value<UserTabState *>();
}

// Clicks the gear, waits for the settings menu and returns the item that carries its closing
// property. Gives null if a wait runs out, so callers check the result before going on.
QQuickItem *TestUserTab::openSettings()
{
    QQuickItem *gear = find(QStringLiteral("settingsButton"));
    QTest::mouseClick(m_view.get(), Qt::LeftButton, {}, centreOf(gear));
    QQuickItem *menu = nullptr;
    if (!QTest::qWaitFor([&] { return (menu = find(QStringLiteral("userSettingsMenu"))) != nullptr; }))
        return nullptr;
    // The route is recognised by having a closing property, not by its name. indexOfProperty()
    // gives -1 where there is none, so the walk goes up until it finds one or runs out of parents.
    QQuickItem *route = menu;
    while (route && route->metaObject()->indexOfProperty("closing") < 0)
        route = route->parentItem();
    // The first opening also sets up the route's blur, which takes long on a loaded machine.
    if (!route || !QTest::qWaitFor([&] { return route->property("t").toReal() == 1.0; }, 30000))
        return nullptr;
    return route;
}

// Searches the QObject children by type and name, and gives null while the settings are not open.
UserSettingsProfileTabContentState *TestUserTab::profileState() const
{
    QQuickItem *tab = find(QStringLiteral("userSettingsMenu"));
    return tab ? tab->findChild<UserSettingsProfileTabContentState *>(QStringLiteral("profileState")) : nullptr;
}

// The dialog's notifications are a property of the menu's parent item, not of the menu; null while
// the settings are closed.
BannerNotificationState *TestUserTab::dialogNotifications() const
{
    QQuickItem *menu = find(QStringLiteral("userSettingsMenu"));
    return menu ? menu->parentItem()->property("notifications").value<BannerNotificationState *>() : nullptr;
}

void TestUserTab::copyUsernameCopiesTheFullNameAndCloses()
{
    // A known starting value, so the later comparison can succeed only if the click really wrote
    // to the clipboard.
    QGuiApplication::clipboard()->setText(QStringLiteral("before"));
    QQuickItem *tab = find(QStringLiteral("userTab"));
    QTest::mouseClick(m_view.get(), Qt::LeftButton, {}, centreOf(find(QStringLiteral("userArea"))));
    QVERIFY(tabState()->menuOpen());
    QQuickItem *menu = find(QStringLiteral("userMenu"));
    QVERIFY(menu);
    // The menu's bottom-left corner sits 10 right of and 12 above the tab's top-left corner.
    const QPointF corner = menu->parentItem()->mapToScene(QPointF(0, menu->parentItem()->height()));
    // With the tab at (0, 600) this expects the corner at (10, 588).
    QCOMPARE(corner, tab->mapToScene(QPointF(10, -12)));

    QQuickItem *row = find(QStringLiteral("menuRow0"));
    // Waits until the menu has fully faded in before clicking a row.
    QTRY_COMPARE(menu->opacity(), 1.0);
    QTest::mouseClick(m_view.get(), Qt::LeftButton, {}, centreOf(row));
    QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("alice#AB12"));
    QVERIFY(!tabState()->menuOpen());
    QTRY_VERIFY(!find(QStringLiteral("userMenu")));
    // The count is shared by the whole process, so an entry left behind would carry over into the
    // next test.
    QCOMPARE(OpenMenus::count(), 0);
}

void TestUserTab::escapeClosesTheMenuAndOnlyThenReachesTheFocus()
{
    EscapeCounter keys;
    QQuickItem *focus = m_view->activeFocusItem();
    QVERIFY(focus);
    // The filter sits on the focused item itself, so it sees just the keys that get that far.
    focus->installEventFilter(&keys);

    // A right click opens it too.
    QTest::mouseClick(m_view.get(), Qt::RightButton, {}, centreOf(find(QStringLiteral("userArea"))));
    QVERIFY(tabState()->menuOpen());
    QTest::keyClick(m_view.get(), Qt::Key_Escape);
    QVERIFY(!tabState()->menuOpen());
    // The first Escape was used up by closing the menu; had it also reached the item, this would
    // be 1.
    QCOMPARE(keys.escapes, 0);
    QTRY_VERIFY(!find(QStringLiteral("userMenu")));

    QTest::keyClick(m_view.get(), Qt::Key_Escape);
    QCOMPARE(keys.escapes, 1);
}

void TestUserTab::zoomStepAndBarrierCloseTheMenu()
{
    QQuickItem *area = find(QStringLiteral("userArea"));
    QTest::mouseClick(m_view.get(), Qt::LeftButton, {}, centreOf(area));
    QVERIFY(tabState()->menuOpen());
    // What a zoom step does to every open menu.
    OpenMenus::dismissAll();
    QVERIFY(!tabState()->menuOpen());
    // Waits for the old menu to go, so the next click meets the tab and not something still
    // closing.
    QTRY_VERIFY(!find(QStringLiteral("userMenu")));

    // With the menu open, a click on the name lands on the barrier: it closes, nothing reopens.
    QTest::mouseClick(m_view.get(), Qt::LeftButton, {}, centreOf(area));
    QVERIFY(tabState()->menuOpen());
    QTest::mouseClick(m_view.get(), Qt::LeftButton, {}, centreOf(area));
    QVERIFY(!tabState()->menuOpen());
    QTRY_VERIFY(!find(QStringLiteral("userMenu")));
}

void TestUserTab::gearRefreshesAndOpensUserSettingsWhoseLogOutAsks()
{
    QObject *root = m_view->rootObject();
    QQuickItem *route = openSettings();
    QVERIFY(route);
    // One click on the gear gives exactly one refresh signal; the request checked below is counted
    // separately.
    QCOMPARE(root->property("refreshes").toInt(), 1);
    auto *menu = qobject_cast<CentralMenuState *>(find(QStringLiteral("userSettingsMenu")));
    QCOMPARE(menu->title(), QStringLiteral("User Settings"));
    QVERIFY(menu->fixedHeight());
    // The request may still be on its way when the dialog has opened, hence the retry.
    QTRY_COMPARE(m_fixture.service().requestLog().count("GET", QStringLiteral("/secure/users/me")), qsizetype(1));

    // Searched below the settings menu only, so a row of the same name elsewhere cannot be picked.
    QQuickItem *logOut = findItemBelow(menu, QStringLiteral("actionRow0"));
    QTest::mouseClick(m_view.get(), Qt::LeftButton, {}, centreOf(logOut));
    QVERIFY(menu->showingConfirmation());
    // The text is held in three parts so the name can be highlighted; joined, they have to read as
    // one sentence with the spaces in place.
    QCOMPARE(menu->confirmMessage() + menu->confirmHighlightedMessage() + menu->confirmEndMessage(),
             QStringLiteral("Are you sure you want to log out of alice#AB12?"));
    QCOMPARE(menu->confirmHighlightedMessage(), QStringLiteral("alice#AB12"));
    QCOMPARE(menu->confirmSubMessage(), QString());
    QCOMPARE(menu->pillRow(), 1);
    QCOMPARE(menu->pillColour(), QColor::fromRgba(0xFF422424));

    QQuickItem *no = nullptr;
    // The button may exist before it is shown, so the wait covers visibility as well.
    QTRY_VERIFY((no = findItemBelow(menu, QStringLiteral("cancelButton"))) && no->isVisible());
    QTest::mouseClick(m_view.get(), Qt::LeftButton, {}, centreOf(no));
    QVERIFY(!menu->showingConfirmation());
    QVERIFY(!route->property("closing").toBool());
    // Declining must leave the session alone: the dialog stays open and the access token is still
    // stored.
    QVERIFY(awaitTask(SecureStorage::instance().read(QStringLiteral("access_token"))).has_value());
}

void TestUserTab::cooldownLocksTheUsernameAndLeavesTheIdentifier()
{
    // Three days into a 7-day lock leaves four, well clear of either end however slowly the test
    // runs.
    const QDateTime changed = QDateTime::currentDateTimeUtc().addDays(-3);
    m_fixture.service().state().accounts.byId(m_aliceId)->usernameUpdatedAt = wire_time::fromDateTime(changed);
    QVERIFY(openSettings());
    UserSettingsProfileTabContentState *profile = profileState();
    QVERIFY(profile);
    QTRY_VERIFY(!profile->isLoading());

    QQuickItem *username = find(QStringLiteral("usernameField"));
    QQuickItem *identifier = find(QStringLiteral("identifierField"));
    QVERIFY(!username->isEnabled());
    QVERIFY(identifier->isEnabled());
    QCOMPARE(username->property("color").value<QColor>(), QColor::fromRgba(0xFF7A7A83));
    const QString until = AppFormatters::formatExactDate(changed.addSecs(7 * 24 * 3600));
    QCOMPARE(profile->usernameCooldownEnd(), until);
    // The cool-down text appears on hover, even though the field is disabled.
    QTest::mouseMove(m_view.get(), centreOf(username));
    QQuickItem *label = nullptr;
    QTRY_VERIFY((label = find(QStringLiteral("cooldownLabel"))));
    // The trailing space belongs to the label, because the date follows in an item of its own.
    QCOMPARE(label->property("text").toString(), QStringLiteral("Username is on cooldown until "));
    QCOMPARE(find(QStringLiteral("cooldownEnd"))->property("text").toString(), until);
    // Nothing has been edited yet, so there is nothing to save.
    QVERIFY(!find(QStringLiteral("saveButton"))->property("buttonEnabled").toBool());

    // Typing over the identifier from its start makes only it a change to send.
    identifier->forceActiveFocus();
    identifier->setProperty("cursorPosition", 0);
    typeText(m_view.get(), "xy");
    // Typing replaces characters instead of inserting them, and turns them to upper case: x over A
    // and y over B make XY12 out of AB12.
    QCOMPARE(profile->identifierController()->text(), QStringLiteral("XY12"));
    QCOMPARE(identifier->property("text").toString(), QStringLiteral("XY12"));
    QVERIFY(profile->isChanged());
    QVERIFY(profile->canSubmit());
    QVERIFY(find(QStringLiteral("saveButton"))->property("buttonEnabled").toBool());
}

void TestUserTab::invalidUsernameKeepsSaveDisabled()
{
    QVERIFY(openSettings());
    UserSettingsProfileTabContentState *profile = profileState();
    QTRY_VERIFY(!profile->isLoading());
    QQuickItem *username = find(QStringLiteral("usernameField"));
    username->forceActiveFocus();
    // Selects the whole name, so the typed text replaces alice instead of being added to it.
    QTest::keyClick(m_view.get(), Qt::Key_A, Qt::ControlModifier);
    typeText(m_view.get(), "a b");
    QCOMPARE(profile->usernameController()->text(), QStringLiteral("a b"));
    QVERIFY(profile->isChanged());
    // The space makes the name invalid, although it does count as a change; saving needs both
    // conditions.
    QVERIFY(!profile->isValid());
    QVERIFY(!find(QStringLiteral("saveButton"))->property("buttonEnabled").toBool());
    m_fixture.service().requestLog().clear();
    QTest::keyClick(m_view.get(), Qt::Key_Return);
    // Lets work queued by Return run first, so a request it started would show up in the checks
    // below.
    deliverPostedEvents();
    QVERIFY(!profile->isSaving());
    QCOMPARE(m_fixture.service().requestLog().entries().size(), qsizetype(0));
}

void TestUserTab::enterSendsOnlyTheChangedField_data()
{
    QTest::addColumn<QByteArray>("reply"); // empty: the service's own answer
    QTest::addColumn<QString>("message");
    QTest::addColumn<NotificationType::Value>("type");
    QTest::addColumn<bool>("locks");
    QTest::newRow("saved") << QByteArray() << QStringLiteral("Profile updated successfully.") << NotificationType::Success << true;
    // A reply with status 200 still counts as refused when its body has an error, and that text is
    // shown in place of the message.
    QTest::newRow("error in a 200") << QByteArray(R"({"message":"Nothing to update.","error":"That identifier is taken."})")
                                    << QStringLiteral("That identifier is taken.") << NotificationType::Error << false;
}

void TestUserTab::enterSendsOnlyTheChangedField()
{
    QFETCH(QByteArray, reply);
    QFETCH(QString, message);
    QFETCH(NotificationType::Value, type);
    QFETCH(bool, locks);
    // The username is on cool-down, so only the identifier may go.
    m_fixture.service().state().accounts.byId(m_aliceId)->usernameUpdatedAt =
        wire_time::fromDateTime(QDateTime::currentDateTimeUtc().addDays(-3));
    // Replaces the service's answer to one PATCH. The GET that loads the profile does not match
    // the rule and is answered as usual.
    if (!reply.isEmpty()) {
        FaultRule rule;
        rule.method = "PATCH";
        rule.path = QStringLiteral("/secure/users/me");
        rule.status = 200;
        rule.body = reply;
        rule.times = 1;
        m_fixture.service().faults().add(rule);
    }
    QObject *root = m_view->rootObject();
    QVERIFY(openSettings());
    UserSettingsProfileTabContentState *profile = profileState();
    QTRY_VERIFY(!profile->isLoading());
    BannerNotificationState *notifications = dialogNotifications();
    QVERIFY(notifications);

    QQuickItem *identifier = find(QStringLiteral("identifierField"));
    identifier->forceActiveFocus();
    identifier->setProperty("cursorPosition", 0);
    typeText(m_view.get(), "xy");
    // Cleared after loading and just before sending, so the log holds what Return caused.
    m_fixture.service().requestLog().clear();
    QTest::keyClick(m_view.get(), Qt::Key_Return);
    // Waiting for the banner also waits for the reply, so the checks after it need no retry.
    QTRY_COMPARE(notifications->message(), message);
    QCOMPARE(notifications->type(), type);
    QVERIFY(!profile->isSaving());

    const auto patches = m_fixture.service().requestLog().matching("PATCH", QStringLiteral("/secure/users/me"));
    QCOMPARE(patches.size(), qsizetype(1));
    // Compared byte for byte, which also proves that the username was left out.
    QCOMPARE(patches.first().body, QByteArray(R"({"identifier":"XY12"})"));
    QCOMPARE(profile->identifierController()->text(), QStringLiteral("XY12"));
    // A successful save starts the identifier's own cool-down and locks the field; after a refusal
    // it stays editable with the typed text, ready for another try.
    QCOMPARE(identifier->isEnabled(), !locks);
    QCOMPARE(find(QStringLiteral("saveButton"))->property("buttonEnabled").toBool(), !locks);
    // A save asks the dashboard to refetch the user; a refused one does not.
    QCOMPARE(root->property("refreshes").toInt(), locks ? 2 : 1);
    if (locks)
        QVERIFY(!profile->identifierCooldownEnd().isEmpty());
}

QTEST_MAIN(TestUserTab)
#include "tst_user_tab.moc"
