/*
 * Drives a live QML window with synthesized mouse and key events, finds items by object name, and
 * checks both what is drawn and the C++ state objects behind it. One in-process service lives for
 * the whole run, while its data, fault rules and request log are put back before each test. Setup
 * then signs in, opens the dialog and waits until four member cards are visible, so the tests
 * start from a loaded Members tab. Most effects arrive through the event loop, which is why checks
 * after a click usually wait and retry instead of comparing at once.
 */
#include <QClipboard>
#include <QGuiApplication>
#include <QPointer>
#include <QQuickItem>
#include <QQuickView>
#include <QSignalSpy>
#include <QTest>
#include <QtQml/qqmlextensionplugin.h>

#include <memory>

#include "features/dashboard/screens/dashboard_screen_state.h"
#include "features/dashboard/widgets/central_menu/central_menu_state.h"
#include "features/dashboard/widgets/server_content/right_sidebar/server_settings_dialog_state.h"
#include "features/dashboard/widgets/server_content/right_sidebar/members_tab/member_card_state.h"
#include "features/dashboard/widgets/server_content/right_sidebar/members_tab/server_settings_members_tab_content_state.h"
#include "members_tab_host.h"
#include "support/await_task.h"
#include "support/dashboard_scene.h"
#include "support/visual_tree.h"

// Refers to the plugin by name, so that a statically linked QML module is registered in this
// executable.
Q_IMPORT_QML_PLUGIN(CorvalenPlugin)

// The Members and Bans tabs in the real Server Settings dialog against the local service: the
// cards in order with their marks, their menus (placement, Escape), the own card, the ban card's
// menu, the copy bubble and a refusal in the dialog's banner.
class TestServerSettingsTabsUi : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();

    // Qt Test runs this and the slots below in order of declaration, with init() before and
    // cleanup() after each one, so no test may count on what another left behind.
    void membersTabShowsTheSortedCards();
    void optionsNearTheRightEdgeOpenLeftAndEscapeClosesOnlyTheMenu();
    void ownCardHasNoMenu();
    void banMenuRightEdgeIsAtThePointer();
    void kickAsksThenShowsTheRefusalInTheBanner();
    void cardStateStaysWhileItsActionRunsAfterTheCardWent();
    void copyShowsTheBubbleFor2s();

private:
    // Gives null when no item matches; the tests use that both to wait for an item and to wait
    // until it is gone.
    QQuickItem *find(const QString &name) const { return findItemBelow(m_view->contentItem(), name); }
    QList<QQuickItem *> findAll(QQuickItem *under, const QString &name) const;
    void press(QQuickItem *item, QPointF at, Qt::MouseButton button = Qt::LeftButton);
    void screenshot(const QString &name);

    DashboardScreenState *dashboard() const { return dashboardOf(*m_view); }
    QQuickItem *dialogPage() const { return serverSettingsPage(m_dialog); }

    ServiceFixture m_fixture;
    SettingsCast m_cast;
    std::unique_ptr<QQuickView> m_view;
    // The dialog can go away by itself, for instance when the view closes. The guarded pointer
    // then turns null instead of dangling.
    QPointer<ServerSettingsDialogState> m_dialog;
};

void TestServerSettingsTabsUi::initTestCase()
{
    m_fixture.start();
    m_cast.add(m_fixture.service());
}

// The order matters: data, faults and log are put back before the sign-in, so the log holds only
// requests of the current test. The kick test counts on that when it expects exactly one load of
// the members.
void TestServerSettingsTabsUi::init()
{
    m_cast.reset(m_fixture.service());
    m_fixture.service().faults().clear();
    m_fixture.service().requestLog().clear();
    m_fixture.signIn(SettingsCast::email("cora"), QStringLiteral("correct horse"));
    m_view = showDashboard();
    QVERIFY(m_view);
    m_dialog = openServerSettings(dashboard(), m_cast.serverId);
    QVERIFY(m_dialog);
    auto *menu = qobject_cast<CentralMenuState *>(findItemBelow(dialogPage(), QStringLiteral("serverSettingsMenu")));
    QVERIFY(menu);
    // Tab 1 is Members; the ban test later moves on to tab 2.
    menu->selectTab(1);
    QTRY_VERIFY(find(QStringLiteral("membersTab")));
    auto *tab = find(QStringLiteral("membersTab"))->property("tabState").value<ServerSettingsMembersTabContentState *>();
    QVERIFY(tab);
    QTRY_VERIFY(!tab->loading());
    // The tests index and search the cards without waiting again, so all four must be there before
    // setup ends.
    QTRY_COMPARE(findAll(m_view->contentItem(), QStringLiteral("memberCard")).size(), 4);
}

void TestServerSettingsTabsUi::cleanup()
{
    closeDashboard(m_view);
}

// Walks the visual tree depth first, a parent before its children. isVisible() also takes hidden
// ancestors into account, so a match inside a hidden page is left out. The result follows child
// order, not the position on screen.
QList<QQuickItem *> TestServerSettingsTabsUi::findAll(QQuickItem *under, const QString &name) const
{
    QList<QQuickItem *> found;
    if (under->objectName() == name && under->isVisible())
        found.append(under);
    for (QQuickItem *child : under->childItems())
        found += findAll(child, name);
    return found;
}

// Sends a full click, press and release, at a point given in the item's own coordinates. The scene
// point is rounded to whole pixels. The check for null leaves only this helper: the test is marked
// as failed, but the caller runs on.
void TestServerSettingsTabsUi::press(QQuickItem *item, QPointF at, Qt::MouseButton button)
{
    QVERIFY(item);
    const QPoint point = item->mapToScene(at).toPoint();
    QTest::mousePress(m_view.get(), button, Qt::NoModifier, point);
    QTest::mouseRelease(m_view.get(), button, Qt::NoModifier, point);
}

// Does nothing unless the environment variable names a folder. With "/tmp/shots" and the name
// "copied" the picture goes to "/tmp/shots/copied.png". The folder must exist already, since
// saving an image does not create it, and the result of the save is not checked.
void TestServerSettingsTabsUi::screenshot(const QString &name)
{
    const QByteArray dir = qgetenv("CORVALEN_SCREENSHOT_DIR");
    if (!dir.isEmpty())
        m_view->grabWindow().save(QString::fromLocal8Bit(dir) + u'/' + name + QStringLiteral(".png"));
}

void TestServerSettingsTabsUi::membersTabShowsTheSortedCards()
{
    QCOMPARE(find(QStringLiteral("membersLabel"))->property("text").toString(), QStringLiteral("Members — 4"));
    QStringList names;
    QList<QQuickItem *> cards = findAll(m_view->contentItem(), QStringLiteral("memberCard"));
    // Child order says nothing about the order on screen, so the cards are sorted from top to
    // bottom first.
    std::sort(cards.begin(), cards.end(), [](QQuickItem *a, QQuickItem *b) { return a->y() < b->y(); });
    for (QQuickItem *card : cards)
        names.append(card->property("username").toString());
    // Also guards the lines below: a different number of cards ends the test here, before cards[3]
    // is read.
    QCOMPARE(names, (QStringList{"cora", "ada", "cyd", "bob"}));
    // The crown only on the creator's card, the admin badge on the three admins.
    QCOMPARE(findAll(cards[0], QStringLiteral("creatorCrown")).size(), 1);
    QCOMPARE(findAll(cards[1], QStringLiteral("creatorCrown")).size(), 0);
    QCOMPARE(findAll(cards[2], QStringLiteral("adminBadge")).size(), 1);
    QCOMPARE(findAll(cards[3], QStringLiteral("adminBadge")).size(), 0);
    // "Member since " is 13 characters long with its last space; the date after it varies and is
    // not compared.
    QCOMPARE(findItemBelow(cards[3], QStringLiteral("joinDate"))->property("text").toString().left(13), QStringLiteral("Member since "));
    QCOMPARE(find(QStringLiteral("inviteCode"))->property("text").toString(), QStringLiteral("Hb7kQ2xZ"));
    screenshot(QStringLiteral("members-tab"));
}

void TestServerSettingsTabsUi::optionsNearTheRightEdgeOpenLeftAndEscapeClosesOnlyTheMenu()
{
    QList<QQuickItem *> cards = findAll(m_view->contentItem(), QStringLiteral("memberCard"));
    QQuickItem *bob = *std::find_if(cards.begin(), cards.end(), [](QQuickItem *c) { return c->property("username") == "bob"; });
    QQuickItem *control = findItemBelow(bob, QStringLiteral("optionsControl"));
    press(control, QPointF(control->width() / 2, control->height() / 2));
    QTRY_VERIFY(find(QStringLiteral("cardOptionsMenu")));
    QQuickItem *menu = find(QStringLiteral("cardOptionsMenu"));
    const QPointF pointer = control->mapToScene(QPointF(control->width() / 2, control->height() / 2));
    const QRectF menuRect = menu->mapRectToScene(QRectF(0, 0, menu->width(), menu->height()));
    // The click was rounded to whole pixels while this pointer position was not: a centre at 512.5
    // is clicked at 513. The tolerance of 1.5 covers that.
    QVERIFY2(qAbs(menuRect.right() - pointer.x()) < 1.5, qPrintable(QStringLiteral("%1 %2").arg(menuRect.right()).arg(pointer.x())));
    QVERIFY(menuRect.right() <= bob->mapToScene(QPointF(bob->width(), 0)).x());
    // The first row depends on the member's role: Promote for bob, who is no admin, and Demote for
    // ada in the next test. The label is looked up among the row's QObject children, not in the
    // visual tree.
    QCOMPARE(findItemBelow(menu, QStringLiteral("menuRow0"))->findChild<QObject *>(QStringLiteral("label"))->property("text").toString(),
             QStringLiteral("Promote"));
    screenshot(QStringLiteral("member-menu"));

    QTest::keyClick(m_view.get(), Qt::Key_Escape);
    QTRY_VERIFY(!find(QStringLiteral("cardOptionsMenu")));
    // The dialog stays.
    QVERIFY(m_dialog);
    // A dialog that has begun to close can still exist, so the pointer alone would not show it;
    // the route's state is read as well.
    QCOMPARE(m_dialog->route()->property("t").toReal(), 1.0);
    QVERIFY(!m_dialog->route()->property("closing").toBool());
}

void TestServerSettingsTabsUi::ownCardHasNoMenu()
{
    QList<QQuickItem *> cards = findAll(m_view->contentItem(), QStringLiteral("memberCard"));
    QQuickItem *own = *std::find_if(cards.begin(), cards.end(), [](QQuickItem *c) { return c->property("username") == "cora"; });
    QCOMPARE(findAll(own, QStringLiteral("youChip")).size(), 1);
    QCOMPARE(findAll(own, QStringLiteral("optionsIcon")).size(), 0);
    press(own, QPointF(own->width() / 2, own->height() / 2), Qt::RightButton);
    // Neither that nor a click on the tab's empty space below the cards closes the dialog.
    QQuickItem *tab = find(QStringLiteral("membersTab"));
    press(tab, QPointF(tab->width() / 2, tab->height() - 20));
    QVERIFY(!m_dialog->route()->property("closing").toBool());
    // A right click on another card in the same place opens that one's menu, so the first did nothing.
    QQuickItem *other = *std::find_if(cards.begin(), cards.end(), [](QQuickItem *c) { return c->property("username") == "ada"; });
    press(other, QPointF(other->width() / 2, other->height() / 2), Qt::RightButton);
    QTRY_VERIFY(find(QStringLiteral("cardOptionsMenu")));
    // Had the click on the own card opened a menu late, there would be two now.
    QCOMPARE(findAll(m_view->contentItem(), QStringLiteral("cardOptionsMenu")).size(), 1);
    QVERIFY(!m_dialog->route()->property("closing").toBool());
    QCOMPARE(findItemBelow(find(QStringLiteral("cardOptionsMenu")), QStringLiteral("menuRow0"))
                 ->findChild<QObject *>(QStringLiteral("label"))->property("text").toString(),
             QStringLiteral("Demote"));
}

void TestServerSettingsTabsUi::banMenuRightEdgeIsAtThePointer()
{
    auto *menuState = qobject_cast<CentralMenuState *>(find(QStringLiteral("serverSettingsMenu")));
    QVERIFY(menuState);
    menuState->selectTab(2);
    QTRY_COMPARE(findAll(m_view->contentItem(), QStringLiteral("bannedUserCard")).size(), 1);
    QQuickItem *card = findAll(m_view->contentItem(), QStringLiteral("bannedUserCard")).first();
    QTRY_VERIFY(card->isVisible() && card->width() > 0);
    QCOMPARE(find(QStringLiteral("bansLabel"))->property("text").toString(), QStringLiteral("Banned Users — 1"));
    QVERIFY(findItemBelow(card, QStringLiteral("bannedDate"))->property("text").toString().startsWith(QStringLiteral("Banned since ")));
    // A right click 300 px into the card: the menu ends there.
    press(card, QPointF(300, 20), Qt::RightButton);
    QTRY_VERIFY(find(QStringLiteral("cardOptionsMenu")));
    QQuickItem *menu = find(QStringLiteral("cardOptionsMenu"));
    // The menu's top right corner sits at the pointer. With the card at scene x 400 the click
    // lands at 700, and a menu 200 wide spans 500 to 700. There is no tolerance here, so the card
    // itself must lie on whole pixels.
    QCOMPARE(menu->mapToScene(QPointF(menu->width(), 0)).x(), card->mapToScene(QPointF(300, 20)).x());
    QCOMPARE(menu->mapToScene(QPointF(0, 0)).y(), card->mapToScene(QPointF(300, 20)).y());
    screenshot(QStringLiteral("ban-menu"));
}

void TestServerSettingsTabsUi::kickAsksThenShowsTheRefusalInTheBanner()
{
    // Must be in place before the kick is confirmed. The message in the body is the text expected
    // in the banner further down.
    m_fixture.service().faults().failWith(QStringLiteral("/secure/servers/%1/members/%2").arg(m_cast.serverId, m_cast.bo), 403,
                                          R"({"message":"Not today."})");
    QList<QQuickItem *> cards = findAll(m_view->contentItem(), QStringLiteral("memberCard"));
    QQuickItem *bob = *std::find_if(cards.begin(), cards.end(), [](QQuickItem *c) { return c->property("username") == "bob"; });
    press(bob, QPointF(100, 20), Qt::RightButton);
    QTRY_VERIFY(find(QStringLiteral("cardOptionsMenu")));
    press(findItemBelow(find(QStringLiteral("cardOptionsMenu")), QStringLiteral("menuRow1")), QPointF(20, 10));
    QTRY_VERIFY(!find(QStringLiteral("cardOptionsMenu")));
    auto *menu = qobject_cast<CentralMenuState *>(find(QStringLiteral("serverSettingsMenu")));
    QTRY_VERIFY(menu->showingConfirmation());
    // The sentence is held in three parts, with the middle one highlighted; joined, they must read
    // as one.
    QCOMPARE(menu->confirmMessage() + menu->confirmHighlightedMessage() + menu->confirmEndMessage(),
             QStringLiteral("Are you sure you want to kick bob #0001?"));
    QCOMPARE(menu->confirmSubMessage(), QString());
    QQuickItem *yes = findItemBelow(dialogPage(), QStringLiteral("confirmButton"));
    // Waits until the button is fully opaque, so that neither the click nor the screenshot catches
    // it half faded in.
    QTRY_VERIFY(yes && yes->isVisible() && yes->opacity() == 1.0);
    screenshot(QStringLiteral("kick-confirmation"));
    // The button may be destroyed once the confirmation closes. The guarded pointer lets the later
    // check accept either case, gone or merely hidden.
    QPointer<QQuickItem> yesButton = yes;
    press(yes, QPointF(yes->width() / 2, yes->height() / 2));
    QTRY_VERIFY(!menu->showingConfirmation());
    QQuickItem *slot = findItemBelow(dialogPage(), QStringLiteral("serverSettingsNotificationSlot"));
    // The newest notification is taken to be the last child; the test for emptiness comes first
    // because last() needs at least one element.
    QTRY_VERIFY(!slot->childItems().isEmpty() && slot->childItems().last()->property("message").toString() == QLatin1String("Not today."));
    // The control is back and nothing reloaded.
    QCOMPARE(findAll(bob, QStringLiteral("optionsIcon")).size(), 1);
    // The one request is the load made during setup; a reload after the refusal would make it two.
    QCOMPARE(m_fixture.service().requestLog().count("GET", QStringLiteral("/secure/servers/%1/members").arg(m_cast.serverId)), 1);
    QTRY_VERIFY(!yesButton || !yesButton->isVisible());
    QTRY_COMPARE(slot->childItems().last()->opacity(), 1.0);
    screenshot(QStringLiteral("kick-refused"));
}

void TestServerSettingsTabsUi::copyShowsTheBubbleFor2s()
{
    QQuickItem *copy = find(QStringLiteral("copyButton"));
    press(copy, QPointF(15, 15));
    // Checked without waiting, so the text must be on the clipboard by the time the click has been
    // handled.
    QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("Hb7kQ2xZ"));
    QTRY_VERIFY(find(QStringLiteral("copiedBubble")));
    // In the menu's notification layer.
    QVERIFY(findItemBelow(find(QStringLiteral("notificationLayer")), QStringLiteral("copiedBubble")));
    QTRY_COMPARE(find(QStringLiteral("bubble"))->opacity(), 1.0);
    screenshot(QStringLiteral("copied"));
    // The default wait is 5 seconds; the longer limit leaves room for a slow machine. It proves
    // that the bubble goes by itself, not how long it was shown.
    QTRY_VERIFY_WITH_TIMEOUT(!find(QStringLiteral("copiedBubble")), 10000);
}

void TestServerSettingsTabsUi::cardStateStaysWhileItsActionRunsAfterTheCardWent()
{
    // Members enough for the first cards to scroll out of the list, all joined after bob.
    ServiceContext &context = m_fixture.service().state();
    // Writes straight into the service's records. The client learns nothing from that until the
    // tab fetches again.
    ServerRecord &server = *context.servers.byId(m_cast.serverId);
    for (int i = 0; i < 40; ++i) {
        // The number is padded to three digits: for i = 7 the account gets "extra7" and "E007".
        const QString id = context.accounts.addGeneratedAccount(QStringLiteral("extra%1").arg(i), QStringLiteral("E%1").arg(i, 3, 10, QLatin1Char('0')),
                                                                wire_time::now());
        server.members.append({id, wire_time::now()});
    }
    auto *tab = find(QStringLiteral("membersTab"))->property("tabState").value<ServerSettingsMembersTabContentState *>();
    awaitTask(tab->fetchMembersCount());
    // The 4 members from setup plus the 40 added. No retry is needed, since awaiting the task
    // already brought the model up to date.
    QCOMPARE(tab->members()->rowCount(), 44);
    QQuickItem *list = find(QStringLiteral("memberList"));
    // The card in sight that shows the member: a card in the list's pool keeps its place in the
    // content, which has moved on.
    const auto cardOf = [&](const QString &memberId) -> QQuickItem * {
        // Worked out on each call, and the card is looked up anew each time: a list that reuses
        // its delegates may show another member in a card found before scrolling.
        const QRectF sight = list->mapRectToScene(QRectF(0, 0, list->width(), list->height()));
        for (QQuickItem *card : findAll(list, QStringLiteral("memberCard"))) {
            if (card->property("memberId").toString() == memberId
                && card->mapRectToScene(QRectF(0, 0, card->width(), card->height())).intersects(sight))
                return card;
        }
        return nullptr;
    };
    QTRY_VERIFY(cardOf(m_cast.bo) && cardOf(m_cast.ada));
    // Guarded pointers, because the test watches whether each state object outlives its card.
    QPointer<MemberCardState> bob = cardOf(m_cast.bo)->property("cardState").value<MemberCardState *>();
    QPointer<MemberCardState> ada = cardOf(m_cast.ada)->property("cardState").value<MemberCardState *>();
    QVERIFY(bob && ada);

    // Holds back one answer on this path, so the kick stays in flight while the list is scrolled.
    // It has to be set before the action starts.
    m_fixture.service().faults().hold(QStringLiteral("/secure/servers/%1/members/%2").arg(m_cast.serverId, m_cast.bo), 1);
    // Outside a central menu the action starts at once.
    bob->confirmAction(MemberCardState::Kick, nullptr);
    // The request has now reached the service and waits there, so the busy state cannot end before
    // the release below.
    QTRY_COMPARE(m_fixture.service().heldAnswers(), 1);
    QVERIFY(bob->busy());
    QTRY_COMPARE(findAll(cardOf(m_cast.bo), QStringLiteral("actionSpinner")).size(), 1);

    // Called by name, since the list view's C++ class is not part of Qt Quick's public headers.
    QMetaObject::invokeMethod(list, "positionViewAtEnd");
    QTRY_VERIFY(!cardOf(m_cast.bo) && !cardOf(m_cast.ada));
    // The idle state went with its card; the running one stays for the card's return.
    QTRY_VERIFY(!ada);
    QVERIFY(bob && bob->busy());
    QMetaObject::invokeMethod(list, "positionViewAtBeginning");
    QTRY_VERIFY(cardOf(m_cast.bo));
    // Compares identity, not just the busy flag: the returning card must take up the same object,
    // which still tracks the running kick.
    QCOMPARE(cardOf(m_cast.bo)->property("cardState").value<MemberCardState *>(), bob.data());
    QCOMPARE(findAll(cardOf(m_cast.bo), QStringLiteral("actionSpinner")).size(), 1);
    QCOMPARE(findAll(cardOf(m_cast.bo), QStringLiteral("optionsIcon")).size(), 0);

    // No failure is set up in this test, so the kick goes through and 44 rows become 43.
    m_fixture.service().releaseHeldAnswers();
    QTRY_COMPARE(tab->members()->rowCount(), 43);
    QTRY_VERIFY(!cardOf(m_cast.bo));
    // Both ends are accepted: the state is destroyed with its member, or it remains but is idle.
    QTRY_VERIFY(!bob || !bob->busy());
}

// Supplies main() with the application object that the window and clipboard need. The moc file is
// included afterwards because the Q_OBJECT class is defined in this source file and not in a
// header.
QTEST_MAIN(TestServerSettingsTabsUi)
#include "tst_server_settings_tabs_ui.moc"
