/*
 * Opens the Server Settings dialog over a dashboard in a window and drives it with mouse and key
 * events, then compares the state objects, the drawn items and the requests the service received.
 * The signed-in user created one server and is only an admin in the other, which decides between
 * deleting and leaving. Tests plan the service's answers by path, as a set reply or as one held
 * back until it is released. The service's records are shared, so a test that changes a name or a
 * membership puts it back. The slots run in the order of their declaration, and the banner timing
 * test has to stay first.
 */
#include <QDir>
#include <QPointer>
#include <QRegularExpression>
#include <QQuickItem>
#include <QQuickView>
#include <QSignalSpy>
#include <QTest>
#include <QtQml/qqmlextensionplugin.h>

#include <memory>

#include "core/frame/app_frame.h"
#include "features/dashboard/screens/dashboard_screen_state.h"
#include "features/dashboard/services/seen_media/file_seen_media_storage.h"
#include "features/dashboard/utils/new_media/new_media_tracker.h"
#include "features/dashboard/widgets/central_menu/central_menu_state.h"
#include "features/dashboard/widgets/server_content/right_sidebar/general_tab/server_accent_colour_menu_state.h"
#include "features/dashboard/widgets/server_content/right_sidebar/general_tab/server_settings_general_tab_content_state.h"
#include "shared/widgets/eyedropper/eyedropper_overlay.h"
#include "shared/widgets/animation_controller.h"
#include "features/dashboard/widgets/server_content/right_sidebar/server_settings_dialog_state.h"
#include "shared/services/images/image_loader.h"
#include "shared/services/secure_storage.h"
#include "support/scene_points.h"
#include "support/dashboard_scene.h"
#include "support/service_fixture.h"
#include "support/test_clock.h"
#include "support/visual_tree.h"

Q_IMPORT_QML_PLUGIN(CorvalenPlugin)

namespace {

// The path of the server list. With "/" and an id it is one server, to which "/members/me" is
// added for leaving and "/accent" for the colour.
const QString kServersPath = QStringLiteral("/secure/servers");

} // namespace

// The Server Settings dialog of the selected server against the local service: its tabs and
// red row by the user's role, the one close that every way out goes through, leaving and
// deleting with their answers, and the dialog's own banner.
class TestServerSettingsDialog : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();

    // First, before any window has run its own animation driver.
    void bannerClearsFiveSecondsAfterTheLastMessage();
    void opensWithItsTabsAndTheRowForTheUser_data();
    void opensWithItsTabsAndTheRowForTheUser();
    void everyCloseGoesThroughTheDialog_data();
    void everyCloseGoesThroughTheDialog();
    void clickOnThePanelKeepsTheDialog();
    void leaveAsksThenClosesAfterTheService();
    void failureKeepsTheDialogWithItsText_data();
    void failureKeepsTheDialogWithItsText();
    void reopenedDialogStartsEmpty();
    void generalTabTakesTheLoadedNameAndColour();
    void nameSavesOnlyAValidNewName();
    void accentSaveByAnswer_data();
    void accentSaveByAnswer();
    void escapeClosesTheMenuThenTheDialog();
    void eyedropperHoldsTheDialogOpen();
    void menuEntryGoesWithItsTab_data();
    void menuEntryGoesWithItsTab();

private:
    void show();
    QQuickItem *find(const QString &name) const { return findItemBelow(m_view->contentItem(), name); }
    DashboardScreenState *state() const { return dashboardOf(*m_view); }
    ServerSettingsDialogState *open(const QString &serverId) { return openServerSettings(state(), serverId); }
    static QQuickItem *page(ServerSettingsDialogState *dialog) { return serverSettingsPage(dialog); }
    // Sends the click through the window at the item's centre, so whatever lies on top there
    // receives it. The item must be in place and uncovered.
    void click(QQuickItem *item);
    void confirmFooterRow(ServerSettingsDialogState *dialog);
    QString dialogBannerShown(ServerSettingsDialogState *dialog) const;
    ServerSettingsGeneralTabContentState *generalTab(ServerSettingsDialogState *dialog) const;
    // Opens the accent menu and waits until it has faded in; its picker, or null.
    ServerAccentColourMenuState *openAccentMenu(ServerSettingsDialogState *dialog);
    void typeIntoField(QQuickItem *field, const QString &text);

    ServiceFixture m_fixture;
    std::unique_ptr<QQuickView> m_view;
    QString m_userId;
    // Created by the signed-in user, so its footer row deletes the server.
    QString m_created;
    // The user is an admin here but not the creator, so the footer row leaves the server.
    QString m_joined;
};

void TestServerSettingsDialog::initTestCase()
{
    m_fixture.start();
    LocalService &service = m_fixture.service();
    const QString other = service.addUser(QStringLiteral("mira@corvalen.test"), QStringLiteral("mira"), QStringLiteral("correct horse"));
    m_userId = service.addUser(QStringLiteral("lin@corvalen.test"), QStringLiteral("lin"), QStringLiteral("correct horse"));
    m_fixture.signIn(QStringLiteral("lin@corvalen.test"), QStringLiteral("correct horse"));
    ServiceContext &context = service.state();
    m_created = context.servers.create(QStringLiteral("Film Club"), m_userId).id;
    ServerRecord &joined = context.servers.create(QStringLiteral("Pixel Garden"), other);
    // Membership and the admin role are separate lists, and the user has to be in both.
    joined.members.append({m_userId, wire_time::now()});
    joined.admins.append(m_userId);
    m_joined = joined.id;
}

void TestServerSettingsDialog::init()
{
    ImageLoader::clear();
    QFile::remove(FileSeenMediaStorage::filePath(m_userId));
    m_fixture.service().faults().clear();
    // show() adds the dashboard's own requests after this, so checks on the server list compare
    // with a count taken just before the action.
    m_fixture.service().requestLog().clear();
}

void TestServerSettingsDialog::cleanup()
{
    // Needed when a test fails between holding an answer and releasing it: the request would
    // otherwise still wait while the window closes.
    m_fixture.service().releaseHeldAnswers();
    closeDashboard(m_view);
}

void TestServerSettingsDialog::show()
{
    m_view = showDashboard();
    QVERIFY(m_view);
}

void TestServerSettingsDialog::click(QQuickItem *item)
{
    QTest::mouseClick(m_view.get(), Qt::LeftButton, {}, centreOf(item));
}

// Goes through the footer row and its question up to the click on the confirm button. It does not
// wait for the service, so the caller has to wait for the result it expects.
void TestServerSettingsDialog::confirmFooterRow(ServerSettingsDialogState *dialog)
{
    click(findItemBelow(page(dialog), QStringLiteral("actionRow0")));
    QQuickItem *yes = findItemBelow(page(dialog), QStringLiteral("confirmButton"));
    QVERIFY(yes);
    // The button fades in, and the click waits until it is fully opaque.
    QTRY_VERIFY(yes->isVisible() && yes->opacity() == 1.0);
    click(yes);
}

QString TestServerSettingsDialog::dialogBannerShown(ServerSettingsDialogState *dialog) const
{
    QQuickItem *slot = findItemBelow(page(dialog), QStringLiteral("serverSettingsNotificationSlot"));
    const QList<QQuickItem *> cards = slot ? slot->childItems() : QList<QQuickItem *>();
    // With more than one card in the slot, the last child's message counts. A missing slot and an
    // empty one both give an empty string.
    return cards.isEmpty() ? QString() : cards.last()->property("message").toString();
}

void TestServerSettingsDialog::opensWithItsTabsAndTheRowForTheUser_data()
{
    QTest::addColumn<bool>("creator");
    QTest::addColumn<QString>("row");
    QTest::newRow("creator") << true << QStringLiteral("Delete Server");
    QTest::newRow("admin who did not create it") << false << QStringLiteral("Leave Server");
}

void TestServerSettingsDialog::opensWithItsTabsAndTheRowForTheUser()
{
    QFETCH(bool, creator);
    QFETCH(QString, row);
    show();
    // The name controller belongs to the dashboard and outlives a dialog, so text left in it must
    // not show up in the next one.
    state()->serverNameController()->setText(QStringLiteral("typed, never saved"));
    ServerSettingsDialogState *dialog = open(creator ? m_created : m_joined);
    QVERIFY(dialog);
    // Cleared, then filled by the General tab with the name it loaded.
    QTRY_COMPARE(state()->serverNameController()->text(), creator ? QStringLiteral("Film Club") : QStringLiteral("Pixel Garden"));
    QCOMPARE(dialog->route()->property("barrierLabel").toString(), QStringLiteral("Dismiss"));
    QVERIFY(dialog->route()->property("barrierDismissible").toBool());

    auto *menu = qobject_cast<CentralMenuState *>(findItemBelow(page(dialog), QStringLiteral("serverSettingsMenu")));
    QVERIFY(menu);
    QCOMPARE(menu->title(), QStringLiteral("Server Settings"));
    QVERIFY(menu->fixedHeight());
    QStringList tabs;
    // Reads the labels in order until a number is missing, so an extra tab would fail the
    // comparison too.
    for (int i = 0; QQuickItem *tab = findItemBelow(page(dialog), QStringLiteral("tabRow") + QString::number(i)); ++i)
        tabs.append(tab->property("label").toString());
    QCOMPARE(tabs, (QStringList{QStringLiteral("General"), QStringLiteral("Members"), QStringLiteral("Bans")}));
    QCOMPARE(findItemBelow(page(dialog), QStringLiteral("actionRow0"))->property("label").toString(), row);
    // Each user gets one row, either delete or leave, never both.
    QVERIFY(!findItemBelow(page(dialog), QStringLiteral("actionRow1")));
    // The General tab shows first.
    QVERIFY(findItemBelow(page(dialog), QStringLiteral("ServerSettingsGeneralTabContent")));
}

void TestServerSettingsDialog::everyCloseGoesThroughTheDialog_data()
{
    // The text picks the branch in attempt(). Only "delete" runs on the server the user created;
    // the other ways use the joined one.
    QTest::addColumn<QString>("way");
    QTest::newRow("barrier") << QStringLiteral("barrier");
    QTest::newRow("Escape") << QStringLiteral("Escape");
    QTest::newRow("close button") << QStringLiteral("close button");
    QTest::newRow("leave") << QStringLiteral("leave");
    QTest::newRow("delete") << QStringLiteral("delete");
}

// The panel's own space, where no control lies (below the left column's rows), is part of the
// dialog: a click there, with any button, never reaches the barrier behind it.
void TestServerSettingsDialog::clickOnThePanelKeepsTheDialog()
{
    show();
    ServerSettingsDialogState *dialog = open(m_joined);
    QVERIFY(dialog);
    QQuickItem *closeButton = findItemBelow(page(dialog), QStringLiteral("closeButton"));
    QVERIFY(closeButton);
    // The menu's frame, which the close button sits in.
    QQuickItem *panel = closeButton->parentItem();
    QTRY_COMPARE(dialog->route()->property("t").toReal(), 1.0);
    int asked = 0;
    // A guard that counts and refuses: it shows whether a close was asked for and keeps the dialog
    // open for the next click.
    dialog->setCloseGuard(this, [&] {
        ++asked;
        return false;
    });
    // 30 px above the lower edge of the panel and 100 px from its left edge.
    const QPoint empty = panel->mapToScene(QPointF(100, panel->height() - 30)).toPoint();
    for (const Qt::MouseButton button : {Qt::LeftButton, Qt::RightButton})
        QTest::mouseClick(m_view.get(), button, {}, empty);
    QCOMPARE(asked, 0);
    QVERIFY(!dialog->route()->property("closing").toBool());
    // Outside the panel the barrier still closes it.
    QTest::mouseClick(m_view.get(), Qt::LeftButton, {}, QPoint(1270, 700));
    QTRY_COMPARE(asked, 1);
    // Replaces the refusing guard, so that the Escape below can really close the dialog.
    dialog->setCloseGuard(this, [] { return true; });
    // Becomes null when the route is deleted, which is how the tests see that the dialog is gone.
    QPointer<QObject> route = dialog->route();
    QTest::keyClick(m_view.get(), Qt::Key_Escape);
    QTRY_VERIFY(!route);
}

void TestServerSettingsDialog::everyCloseGoesThroughTheDialog()
{
    QFETCH(QString, way);
    show();
    const bool deleting = way == QLatin1String("delete");
    const QString serverId = deleting ? m_created : m_joined;
    ServerSettingsDialogState *dialog = open(serverId);
    QVERIFY(dialog);
    // The General tab's load has used the server's path before the fault below is set.
    QTRY_VERIFY(!generalTab(dialog)->isLoadingServerInfo());
    if (way == QLatin1String("leave") || deleting) {
        // Answered as a success without changing the service, so every row runs on the same data.
        m_fixture.service().faults().failWith(kServersPath + u'/' + serverId + (deleting ? QString() : QStringLiteral("/members/me")),
                                              200, R"({"message":"ok"})", 1);
    }
    QPointer<QObject> route = dialog->route();
    int asked = 0;
    bool granted = false;
    // Holds its variables by reference, so setting granted later changes the answer of this same
    // guard.
    dialog->setCloseGuard(this, [&] {
        ++asked;
        return granted;
    });
    const auto attempt = [&] {
        if (way == QLatin1String("barrier"))
            QTest::mouseClick(m_view.get(), Qt::LeftButton, {}, QPoint(1270, 700));
        else if (way == QLatin1String("Escape"))
            QTest::keyClick(m_view.get(), Qt::Key_Escape);
        else if (way == QLatin1String("close button"))
            click(findItemBelow(page(dialog), QStringLiteral("closeButton")));
        else
            confirmFooterRow(dialog);
    };

    attempt();
    // Exactly one question for each attempt. For leave and delete it comes after the service has
    // answered, and a refusal still keeps the dialog.
    QTRY_COMPARE(asked, 1);
    QVERIFY(!route->property("closing").toBool());

    // The first planned reply was good for one request and the first attempt has used it. Without
    // a new one the second attempt would really delete the server or leave it.
    if (way == QLatin1String("leave") || deleting)
        m_fixture.service().faults().failWith(kServersPath + u'/' + serverId + (deleting ? QString() : QStringLiteral("/members/me")),
                                              200, R"({"message":"ok"})", 1);
    granted = true;
    // Connected before the attempt, so that an early signal is not missed. The route is known only
    // as a QObject here, hence the signal by name.
    QSignalSpy closed(route, SIGNAL(closed(QVariant)));
    attempt();
    QTRY_COMPARE(asked, 2);
    // Closed through the route's fade, which may already have ended.
    QTRY_COMPARE(closed.size(), 1);
    QTRY_VERIFY(!route);
}

void TestServerSettingsDialog::leaveAsksThenClosesAfterTheService()
{
    show();
    ServerSettingsDialogState *dialog = open(m_joined);
    QVERIFY(dialog);
    QPointer<QObject> route = dialog->route();
    // Planned before the click, so the request to leave is certain to be held.
    m_fixture.service().faults().hold(kServersPath + u'/' + m_joined + QStringLiteral("/members/me"), 1);
    // The steps of confirmFooterRow() are spelled out because the question is read between the two
    // clicks.
    click(findItemBelow(page(dialog), QStringLiteral("actionRow0")));
    QQuickItem *question = findItemBelow(page(dialog), QStringLiteral("question"));
    QVERIFY(question);
    // The question is rich text, so the tags are removed before the words are compared.
    QCOMPARE(question->property("text").toString().remove(QRegularExpression(QStringLiteral("<[^>]*>"))),
             QStringLiteral("Are you sure you want to leave Pixel Garden?"));
    QQuickItem *yes = findItemBelow(page(dialog), QStringLiteral("confirmButton"));
    QTRY_VERIFY(yes->isVisible() && yes->opacity() == 1.0);
    click(yes);

    // Open while the service has not answered.
    QTRY_COMPARE(m_fixture.service().heldAnswers(), 1);
    QVERIFY(!route->property("closing").toBool());
    // Taken while the answer is still held, so the one extra request for the list can only follow
    // the success.
    const qsizetype listsBefore = m_fixture.service().requestLog().count("GET", kServersPath);
    m_fixture.service().releaseHeldAnswers();
    QTRY_VERIFY(!route);
    QCOMPARE(m_fixture.service().requestLog().count("DELETE", kServersPath + u'/' + m_joined + QStringLiteral("/members/me")), 1);
    QTRY_COMPARE(m_fixture.service().requestLog().count("GET", kServersPath), listsBefore + 1);
    QVERIFY(!state()->hasSelectedServer());
    // The success shows on the dashboard, since the dialog and its own banner are gone by then.
    QCOMPARE(state()->notificationMessage(), QStringLiteral("Left server successfully."));

    // Back in for the other tests.
    m_fixture.service().state().servers.byId(m_joined)->members.append({m_userId, wire_time::now()});
}

void TestServerSettingsDialog::failureKeepsTheDialogWithItsText_data()
{
    QTest::addColumn<bool>("deleting");
    QTest::newRow("leave") << false;
    QTest::newRow("delete") << true;
}

void TestServerSettingsDialog::failureKeepsTheDialogWithItsText()
{
    QFETCH(bool, deleting);
    show();
    const QString serverId = deleting ? m_created : m_joined;
    const QString path = kServersPath + u'/' + serverId + (deleting ? QString() : QStringLiteral("/members/me"));
    ServerSettingsDialogState *dialog = open(serverId);
    QVERIFY(dialog);
    // Faults are planned by path and not by method. Deleting uses the same path as the tab's load,
    // so a load still to come would take the only planned answer.
    QTRY_VERIFY(!generalTab(dialog)->isLoadingServerInfo());
    QPointer<QObject> route = dialog->route();
    m_fixture.service().faults().failWith(path, 403, R"({"message":"x"})", 1);
    confirmFooterRow(dialog);
    QTRY_COMPARE(m_fixture.service().requestLog().count("DELETE", path), 1);
    // The dialog shows the message from the service's answer as it is.
    QTRY_COMPARE(dialogBannerShown(dialog), QStringLiteral("x"));
    QCOMPARE(dialog->notifications()->type(), NotificationType::Error);
    // The question goes away again after the failure, while the dialog itself stays.
    QTRY_VERIFY(!findItemBelow(page(dialog), QStringLiteral("confirmation"))->property("showing").toBool());
    QVERIFY(route && !route->property("closing").toBool());
    // Not under the blur on the dashboard as well.
    QCOMPARE(state()->notificationMessage(), QString());
    QCOMPARE(state()->selectedServerIdText(), serverId);
}

void TestServerSettingsDialog::bannerClearsFiveSecondsAfterTheLastMessage()
{
    // The dialog's own timing, without a window whose animations would share the test clock.
    TestClock clock;
    // The state needs neither a dashboard nor a page for its banner, so both are null.
    ServerSettingsDialogState dialogState(nullptr, nullptr);
    ServerSettingsDialogState *dialog = &dialogState;
    BannerNotificationState *banner = dialog->notifications();
    dialog->showDialogNotification(QStringLiteral("A"), NotificationType::Success);
    clock.advance(std::chrono::seconds(2));
    // B comes at 2 s. It is still there at 6.999 s and gone at 7 s, so the timer started for A at
    // 0 did not clear it at 5 s.
    dialog->showDialogNotification(QStringLiteral("B"), NotificationType::Error);
    clock.advance(std::chrono::milliseconds(4999));
    QCOMPARE(banner->message(), QStringLiteral("B"));
    clock.advance(std::chrono::milliseconds(1));
    QCOMPARE(banner->message(), QString());

    // The same message and type again keeps the card and starts the 5 s over.
    dialog->showDialogNotification(QStringLiteral("C"), NotificationType::Success);
    // The identity stands for the card: if it stays the same, the repeated message has not made a
    // new one.
    const QString identity = banner->identity();
    QSignalSpy changed(banner, &BannerNotificationState::messageChanged);
    clock.advance(std::chrono::seconds(3));
    // Sent at 3 s, it moves the end from 5 s to 8 s: still shown at 7.999 s, gone one millisecond
    // later.
    dialog->showDialogNotification(QStringLiteral("C"), NotificationType::Success);
    QCOMPARE(banner->identity(), identity);
    clock.advance(std::chrono::milliseconds(4999));
    QCOMPARE(banner->message(), QStringLiteral("C"));
    clock.advance(std::chrono::milliseconds(1));
    QCOMPARE(banner->message(), QString());
}

void TestServerSettingsDialog::reopenedDialogStartsEmpty()
{
    show();
    ServerSettingsDialogState *dialog = open(m_created);
    QVERIFY(dialog);
    dialog->showDialogNotification(QStringLiteral("Pending"), NotificationType::Success);
    QTRY_COMPARE(dialogBannerShown(dialog), QStringLiteral("Pending"));
    QPointer<QObject> route = dialog->route();
    // Returns true when the close goes ahead; an open accent menu or a running eyedropper makes it
    // return false.
    QVERIFY(dialog->requestClose());
    QTRY_VERIFY(!route);

    ServerSettingsDialogState *again = open(m_created);
    QVERIFY(again);
    // Both are checked, the new dialog's state and the cards it draws, so the message cannot come
    // back by either way.
    QCOMPARE(again->notifications()->message(), QString());
    QCOMPARE(dialogBannerShown(again), QString());
}

// Gives null when the tab's item is not there, for example when another tab shows.
ServerSettingsGeneralTabContentState *TestServerSettingsDialog::generalTab(ServerSettingsDialogState *dialog) const
{
    QQuickItem *tab = findItemBelow(page(dialog), QStringLiteral("ServerSettingsGeneralTabContent"));
    return tab ? tab->property("tabState").value<ServerSettingsGeneralTabContentState *>() : nullptr;
}

ServerAccentColourMenuState *TestServerSettingsDialog::openAccentMenu(ServerSettingsDialogState *dialog)
{
    ServerSettingsGeneralTabContentState *tab = generalTab(dialog);
    // The load must end first, since it can still replace the colour that the picker starts from.
    if (!tab || !QTest::qWaitFor([tab] { return !tab->isLoadingServerInfo(); }))
        return nullptr;
    click(findItemBelow(page(dialog), QStringLiteral("accentSwatch")));
    QQuickItem *entry = find(QStringLiteral("accentColourMenuEntry"));
    // The entry is looked up by name on every turn, because it lives in the overlay and not below
    // the dialog's page. Full opacity means the fade is over.
    if (!entry || !QTest::qWaitFor([this] { return findItemBelow(find(QStringLiteral("accentColourMenuEntry")), QStringLiteral("accentMenuFrame"))->opacity() == 1.0; }))
        return nullptr;
    return findItemBelow(entry, QStringLiteral("serverAccentColourMenu"))->property("pickerState").value<ServerAccentColourMenuState *>();
}

// Uses key events, so the field applies its length limit and reports changes as it does for a
// user. The old text is selected and deleted first.
void TestServerSettingsDialog::typeIntoField(QQuickItem *field, const QString &text)
{
    field->forceActiveFocus();
    QMetaObject::invokeMethod(field, "selectAll");
    QTest::keyClick(m_view.get(), Qt::Key_Backspace);
    // Each character is sent as Latin-1, so the text has to stay within that range.
    for (const QChar c : text)
        QTest::keyClick(m_view.get(), c.toLatin1());
}

void TestServerSettingsDialog::generalTabTakesTheLoadedNameAndColour()
{
    show();
    const QString path = kServersPath + u'/' + m_created;
    // Holding the first load makes the loading state last long enough to be checked.
    m_fixture.service().faults().hold(path, 1);
    ServerSettingsDialogState *dialog = open(m_created);
    QVERIFY(dialog);
    QTRY_COMPARE(m_fixture.service().heldAnswers(), 1);
    ServerSettingsGeneralTabContentState *tab = generalTab(dialog);
    QVERIFY(tab->isLoadingServerInfo());
    m_fixture.service().releaseHeldAnswers();
    // Differs from the record in name and colour, so a match shows that the values come from this
    // answer. It serves a single request.
    m_fixture.service().faults().failWith(path, 200, R"({"data":{"server_name":"Renamed","accent_colour":"#112233"}})", 1);
    // A second tab load answers with the fault: reopen to take it.
    QPointer<QObject> route = dialog->route();
    QVERIFY(dialog->requestClose());
    QTRY_VERIFY(!route);
    // The count of PUT requests below then covers only this opening: filling the field and the
    // swatch must not save anything.
    m_fixture.service().requestLog().clear();
    dialog = open(m_created);
    QVERIFY(dialog);
    tab = generalTab(dialog);
    QTRY_VERIFY(!tab->isLoadingServerInfo());
    QCOMPARE(state()->serverNameController()->text(), QStringLiteral("Renamed"));
    QCOMPARE(tab->displayedAccentColour(), QStringLiteral("#112233"));
    // The loaded values are also passed on to the dashboard's selected server, which the failed
    // load at the end relies on.
    QCOMPARE(state()->selectedServer()->accentColour(), QStringLiteral("#112233"));
    QCOMPARE(state()->selectedServer()->serverName(), QStringLiteral("Renamed"));
    QCOMPARE(m_fixture.service().requestLog().count("PUT", path), 0);

    // A failed load keeps the dashboard's.
    route = dialog->route();
    QVERIFY(dialog->requestClose());
    QTRY_VERIFY(!route);
    // The service's own record is still called Film Club, so the "Renamed" below can only come
    // from the dashboard.
    m_fixture.service().faults().failWith(path, 500, R"({"message":"down"})", 1);
    dialog = open(m_created);
    tab = generalTab(dialog);
    QTRY_VERIFY(!tab->isLoadingServerInfo());
    QCOMPARE(tab->displayedAccentColour(), QStringLiteral("#112233"));
    QCOMPARE(state()->serverNameController()->text(), QStringLiteral("Renamed"));
}

void TestServerSettingsDialog::nameSavesOnlyAValidNewName()
{
    show();
    ServerSettingsDialogState *dialog = open(m_created);
    QVERIFY(dialog);
    ServerSettingsGeneralTabContentState *tab = generalTab(dialog);
    QTRY_VERIFY(!tab->isLoadingServerInfo());
    QQuickItem *field = findItemBelow(findItemBelow(page(dialog), QStringLiteral("serverNameField")), QStringLiteral("field"));
    const QString saved = state()->serverNameController()->text();
    // Three characters are too few to save.
    typeIntoField(field, QStringLiteral("abc"));
    QVERIFY(!tab->canSaveName());
    // A valid name, but the one already saved, so there is nothing to send.
    typeIntoField(field, saved);
    QVERIFY(!tab->canSaveName());
    // The field stops at 48 characters, so the 49th key press changes nothing.
    typeIntoField(field, QString(49, u'n'));
    QCOMPARE(state()->serverNameController()->text().size(), 48);
    typeIntoField(field, QStringLiteral("New Name"));
    QVERIFY(tab->canSaveName());
    const QString path = kServersPath + u'/' + m_created;
    const qsizetype lists = m_fixture.service().requestLog().count("GET", kServersPath);
    QQuickItem *save = findItemBelow(page(dialog), QStringLiteral("saveNameButton"));
    QVERIFY(save->property("active").toBool());
    click(save);
    // Already true when the click returns, before the service has answered.
    QVERIFY(tab->isSavingName());
    QTRY_COMPARE(m_fixture.service().requestLog().count("PUT", path), 1);
    // Only the name is sent, without the colour. The wait above makes sure that there is a request
    // to look at.
    for (const LoggedRequest &request : m_fixture.service().requestLog().entries()) {
        if (request.method == "PUT" && request.path == path)
            QCOMPARE(request.body, QByteArray(R"({"server_name":"New Name"})"));
    }
    QTRY_COMPARE(dialog->notifications()->message(), QStringLiteral("Server name updated successfully."));
    QTRY_COMPARE(dialogBannerShown(dialog), QStringLiteral("Server name updated successfully."));
    QCOMPARE(dialog->notifications()->type(), NotificationType::Success);
    // The new name now counts as the saved one, so it cannot be sent twice.
    QVERIFY(!tab->canSaveName());
    QTRY_COMPARE(m_fixture.service().requestLog().count("GET", kServersPath), lists + 1);
    // Back to the name the other tests expect.
    m_fixture.service().state().servers.byId(m_created)->name = QStringLiteral("Film Club");
}

void TestServerSettingsDialog::accentSaveByAnswer_data()
{
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<bool>("saved");
    QTest::newRow("200") << 200 << QByteArray(R"({"message":"Accent updated"})") << QStringLiteral("Accent updated") << true;
    // The message is shown as it came, but only status 200 counts as saved: 201 gives an error
    // banner and leaves the menu open.
    QTest::newRow("201 is not a save") << 201 << QByteArray(R"({"message":"Accent updated"})") << QStringLiteral("Accent updated") << false;
    // The body is not JSON, so it has no message to take and a general text is shown.
    QTest::newRow("500 with a text body") << 500 << QByteArray("oops") << QStringLiteral("Something went wrong. Please try again.") << false;
    QTest::newRow("403 with a message") << 403 << QByteArray(R"({"message":"Only admins can do this."})")
                                        << QStringLiteral("Only admins can do this.") << false;
}

void TestServerSettingsDialog::accentSaveByAnswer()
{
    QFETCH(int, status);
    QFETCH(QByteArray, body);
    QFETCH(QString, shown);
    QFETCH(bool, saved);
    show();
    ServerSettingsDialogState *dialog = open(m_created);
    QVERIFY(dialog);
    ServerAccentColourMenuState *picker = openAccentMenu(dialog);
    QVERIFY(picker);
    ServerSettingsGeneralTabContentState *tab = generalTab(dialog);
    // Kept for the rows that fail, where the dashboard has to stay on this colour.
    const QString before = state()->selectedServer()->accentColour();
    // The picker takes the digits without "#", and the tab shows them at once in capitals with it.
    // This is only a preview until the save succeeds.
    picker->onHexChanged(QStringLiteral("00ff00"));
    QCOMPARE(tab->displayedAccentColour(), QStringLiteral("#00FF00"));
    const QString path = kServersPath + u'/' + m_created + QStringLiteral("/accent");
    m_fixture.service().faults().failWith(path, status, body, 1);
    picker->pressSave();
    QTRY_COMPARE(m_fixture.service().requestLog().count("PUT", path), 1);
    for (const LoggedRequest &request : m_fixture.service().requestLog().entries()) {
        if (request.method == "PUT" && request.path == path)
            QCOMPARE(request.body, QByteArray(R"({"accent_colour":"#00FF00"})"));
    }
    QTRY_COMPARE(dialogBannerShown(dialog), shown);
    QCOMPARE(dialog->notifications()->type(), saved ? NotificationType::Success : NotificationType::Error);
    // Everything below depends on the answer having been handled, and the banner alone does not
    // show that the saving has ended.
    QTRY_VERIFY(!tab->isSavingAccentColour());
    // Only a successful save starts to close the menu; after a failure it stays open for another
    // try.
    QCOMPARE(tab->isClosingAccentMenu(), saved);
    QTRY_COMPARE(tab->accentMenuOpen(), !saved);
    // The chosen colour stays on the swatch in every row, since a failed save keeps the preview
    // while the menu is open.
    QCOMPARE(tab->displayedAccentColour(), QStringLiteral("#00FF00"));
    // The dashboard itself takes the new colour only after a successful save.
    QCOMPARE(state()->selectedServer()->accentColour(), saved ? QStringLiteral("#00FF00") : before);
    QTRY_VERIFY(saved ? !find(QStringLiteral("accentColourMenuEntry")) : find(QStringLiteral("accentColourMenuEntry")) != nullptr);
}

void TestServerSettingsDialog::escapeClosesTheMenuThenTheDialog()
{
    show();
    ServerSettingsDialogState *dialog = open(m_created);
    QVERIFY(dialog);
    QPointer<QObject> route = dialog->route();
    ServerAccentColourMenuState *picker = openAccentMenu(dialog);
    QVERIFY(picker);
    ServerSettingsGeneralTabContentState *tab = generalTab(dialog);
    // The colour without the preview, to which closing the menu has to return.
    const QString saved = tab->currentAccentColour();
    picker->onHexChanged(QStringLiteral("123456"));
    QCOMPARE(tab->displayedAccentColour(), QStringLiteral("#123456"));
    // For a look at it.
    m_view->grabWindow().save(QDir::temp().filePath(QStringLiteral("h40-accent-menu.png")));
    // The first Escape belongs to the menu: it starts to close and drops the preview at once,
    // without waiting for the fade.
    QTest::keyClick(m_view.get(), Qt::Key_Escape);
    QVERIFY(tab->isClosingAccentMenu());
    QCOMPARE(tab->displayedAccentColour(), saved);
    QVERIFY(tab->animateAccentSwatch());
    // The second Escape is sent only after the menu has gone, so that it reaches the dialog.
    QTRY_VERIFY(!tab->accentMenuOpen());
    QVERIFY(!route->property("closing").toBool());
    QTest::keyClick(m_view.get(), Qt::Key_Escape);
    QTRY_VERIFY(!route);
}

void TestServerSettingsDialog::eyedropperHoldsTheDialogOpen()
{
    show();
    ServerSettingsDialogState *dialog = open(m_created);
    QVERIFY(dialog);
    QPointer<QObject> route = dialog->route();
    QVERIFY(openAccentMenu(dialog));
    ServerSettingsGeneralTabContentState *tab = generalTab(dialog);
    QQuickItem *button = findItemBelow(find(QStringLiteral("accentColourMenuEntry")), QStringLiteral("eyedropperButton"));
    const QPoint on = button->mapToScene(QPointF(15, 15)).toPoint();
    // The eyedropper starts on the press, so the button is released only once it is active.
    QTest::mousePress(m_view.get(), Qt::LeftButton, {}, on);
    QTRY_VERIFY(EyedropperOverlay::isActive());
    QTest::mouseRelease(m_view.get(), Qt::LeftButton, {}, on);
    // The close button and the route's own close path are refused and leave the menu open.
    QVERIFY(!dialog->requestClose());
    // The refusal has no side effect: unlike the request further down, it does not start to close
    // the menu.
    QVERIFY(tab->accentMenuOpen());
    QVERIFY(!tab->isClosingAccentMenu());
    // Escape ends the eyedropper only.
    QTest::keyClick(m_view.get(), Qt::Key_Escape);
    QTRY_VERIFY(!EyedropperOverlay::isActive());
    QVERIFY(tab->accentMenuOpen());
    QVERIFY(!tab->isClosingAccentMenu());
    QVERIFY(route && !route->property("closing").toBool());
    // Without it, a close request closes the menu first and the dialog on the next.
    QVERIFY(!dialog->requestClose());
    QVERIFY(tab->isClosingAccentMenu());
    // The second request comes after the fade here. menuEntryGoesWithItsTab() makes it while the
    // menu is still fading.
    QTRY_VERIFY(!tab->accentMenuOpen());
    QVERIFY(dialog->requestClose());
    QTRY_VERIFY(!route);
}

void TestServerSettingsDialog::menuEntryGoesWithItsTab_data()
{
    QTest::addColumn<bool>("windowGoes");
    QTest::newRow("dialog closed while the menu fades") << false;
    // Before the event loop has run the entry's deferred delete, as when the application quits.
    QTest::newRow("window gone as the fade ends") << true;
}

// The menu's entry lives in the overlay, outside the dialog, and reads the tab: it goes with the
// tab however the two end, and nothing reads the tab once it has gone.
void TestServerSettingsDialog::menuEntryGoesWithItsTab()
{
    QFETCH(bool, windowGoes);
    show();
    ServerSettingsDialogState *dialog = open(m_created);
    QVERIFY(dialog);
    QPointer<QObject> route = dialog->route();
    QVERIFY(openAccentMenu(dialog));
    // The entry and the tab are held by QPointer, so the test can ask whether they still exist
    // without touching deleted objects.
    QPointer<QQuickItem> entry = find(QStringLiteral("accentColourMenuEntry"));
    // Set up before the close request, so the end of the fade cannot be missed.
    QSignalSpy dismissed(entry->property("controller").value<AnimationController *>(), &AnimationController::dismissed);
    QPointer<ServerSettingsGeneralTabContentState> tab = generalTab(dialog);
    // The pattern matches any warning with text in it. QML reports reading a property of null as a
    // warning, so a late look at the tab fails the test.
    QTest::failOnWarning(QRegularExpression(QStringLiteral(".")));
    // Refused because of the open menu, but it starts the menu's fade, which both rows need.
    QVERIFY(!dialog->requestClose());
    QVERIFY(tab->isClosingAccentMenu());
    if (windowGoes) {
        // Returns right after the fade's last signal, when the entry may still be waiting to be
        // deleted.
        QVERIFY(dismissed.wait());
        // Deletes the window and its items at once, so the tab is checked without any waiting.
        m_view.reset();
        QVERIFY(!tab);
    } else {
        // The menu is already closing, so this request goes through although its fade need not
        // have ended.
        QVERIFY(dialog->requestClose());
        QTRY_VERIFY(!route);
        QTRY_VERIFY(!tab);
    }
    // No polling: the entry has to be gone by the time the tab is.
    QVERIFY(!entry);
}

QTEST_MAIN(TestServerSettingsDialog)
#include "tst_server_settings_dialog.moc"
