/*
 * Drives the central menu through real mouse and key events in a shown window, and checks its
 * height rule on a bare state object. Most tests call openMenu, which builds the QML scene, shows
 * it, pushes the dialog on the overlay host and waits for its entrance to end. They then read the
 * C++ state for what changes at once and poll the QML items for what is animated. The overlay host
 * and the key dispatcher are process-wide, so cleanup detaches both after each test.
 */
#include <QColor>
#include <QCursor>
#include <QJSEngine>
#include <QJSValue>
#include <QKeyEvent>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickView>
#include <QSignalSpy>
#include <QTest>
#include <QtQml/qqmlextensionplugin.h>

#include <memory>
#include <stdexcept>

#include <qcorotimer.h>

#include "core/frame/app_frame.h"
#include "shared/services/early_key_dispatcher.h"
#include "features/dashboard/widgets/central_menu/central_menu_state.h"
#include "shared/services/app_services.h"
#include "support/await_task.h"
#include "support/posted_events.h"
#include "support/qml_view.h"
#include "support/scene_points.h"
#include "support/visual_tree.h"

// The plugin is linked statically, and without this reference the scene's import could not find
// its types at run time.
Q_IMPORT_QML_PLUGIN(CorvalenPlugin)

namespace {

const QColor kTabPill = QColor::fromRgba(0xFF202025);
const QColor kActionPill = QColor::fromRgba(0xFF422424);

// Lets a test decide when a confirmed action ends.
class Gate : public QObject
{
    Q_OBJECT
signals:
    void opened();
};

// Counts the Escape events that get past the early handlers to the focused item.
class EscapeCounter : public QObject
{
public:
    // Presses, auto-repeats and releases each add one, so a release that slips through alone is
    // noticed too.
    int escapes = 0;

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        if ((event->type() == QEvent::KeyPress || event->type() == QEvent::KeyRelease)
            && static_cast<QKeyEvent *>(event)->key() == Qt::Key_Escape)
            ++escapes;
        // Returning false lets the event go on to the item, so counting does not change what the
        // test observes.
        return false;
    }
};

// A window of the given height with the frame's overlay host; `dialog` is a route's content
// holding a centred CentralMenu named "menu": two tabs and the "Log Out" row, whose tap asks
// for a confirmation that awaits the promise `pending` makes.
QByteArray scene(int height)
{
    // The raw string is split only to insert the height. In it, pending() keeps its promise's
    // resolve and reject in root.settle, so a test can end the action when it likes. The
    // confirmation names menu.tabs.length as its row, which is 2 here, because action rows are
    // numbered after the tabs.
    return R"(Item {
    id: root
    width: 800; height: )" + QByteArray::number(height) + R"(
    property int taps: 0
    property var settle: null
    function pending() { return new Promise((resolve, reject) => { root.settle = { resolve: resolve, reject: reject } }) }
    Item { id: base; anchors.fill: parent; Rectangle { anchors.fill: parent; color: "#202025" } }
    OverlayHost { id: host; objectName: "host"; anchors.fill: parent; backdrop: base
        Component.onCompleted: AppFrame.overlayHost = host }
    property Component dialog: Component {
        Item {
            anchors.fill: parent
            CentralMenu {
                id: menu
                objectName: "menu"
                anchors.centerIn: parent
                title: "User Settings"
                fixedHeight: true
                tabs: [
                    CentralMenuTab { label: "Profile"; iconPath: "assets/icons/user.svg"; iconSize: 14
                        content: Component { Item { objectName: "profileContent"
                            MouseArea { objectName: "contentArea"; anchors.fill: parent; onClicked: root.taps++ }
                            AlignedNotification { objectName: "bubbleHost"; width: 20; height: 20
                                overlayResolver: () => menu.notificationOverlay } } } },
                    CentralMenuTab { label: "Other"; content: Component { Item { objectName: "otherContent"; implicitHeight: 90 } } }
                ]
                tabButtons: [
                    CentralMenuTabButton { label: "Log Out"; iconPath: "assets/icons/leave.svg"
                        onTap: menu.showConfirmation("Are you sure you want to log out of ", "alice#AB12", "?",
                                                     () => root.pending(), "", menu.tabs.length) }
                ]
            }
        }
    }
    property Component plain: Component { Item { anchors.fill: parent } }
})";
}

} // namespace

// The frame of the large dialogs in a real window, opened on the frame's page stack: the pill,
// the confirmation with its Escape handler and async action, the height rule, the close button
// and the notification layer.
class TestCentralMenu : public QObject
{
    Q_OBJECT
private slots:
    void cleanup();
    void pillFollowsTheSelectedHoveredAndConfirmingRow();
    void escapeDuringAnAsyncConfirmKeepsConfirmationAndDialog();
    void escapeClosesTheConfirmationFirstAndThenTheDialog();
    void failedConfirmClosesAndReachesItsAwaiter_data();
    void failedConfirmClosesAndReachesItsAwaiter();
    void frameHeightRule_data();
    void frameHeightRule();
    void frameStaysInsideA720Window();
    void closeButtonClosesOnlyItsOwnRoute();
    void withoutActionRowsThePillStaysOnTheSelectedTab();
    void notificationLayerHoldsBubblesAndLetsClicksThrough();

private:
    bool showScene(int height);
    QQuickItem *push(const char *component, bool dismissible);
    QQuickItem *openMenu(int height = 720);
    // Searches the whole window, so with more than one dialog open a name may match in either. Use
    // findItemBelow on a route then.
    QQuickItem *find(const QString &name) const { return findItemBelow(m_view->contentItem(), name); }
    void sendKey(QEvent::Type type, Qt::Key key, bool autoRepeat = false);

    // Declared before m_view and so destroyed after it, which keeps the services alive for as long
    // as a scene exists.
    AppServices m_services;
    std::unique_ptr<QQuickView> m_view;
    // Points into the scene that m_view owns, and each showScene sets it anew.
    QQuickItem *m_host = nullptr;
    // The menu of the dialog that openMenu pushed. A later push leaves it unchanged.
    CentralMenuState *m_menu = nullptr;
};

void TestCentralMenu::cleanup()
{
    // Qt Test calls this after each test function, also after a failed one. The frame and the
    // dispatcher must let go of the host and the window before m_view is reset, or they would keep
    // pointers to destroyed objects.
    AppFrame::instance().setOverlayHost(nullptr);
    EarlyKeyDispatcher::instance().install(nullptr);
    m_view.reset();
    m_menu = nullptr;
}

bool TestCentralMenu::showScene(int height)
{
    // The display's own pointer stays clear of the rows, so only the test's moves hover them.
    QCursor::setPos(0, 0);
    m_view = createQmlView(scene(height));
    if (!m_view)
        return false;
    m_host = m_view->rootObject()->findChild<QQuickItem *>("host");
    // Installed before the window is shown, so the early handlers see the keys of the whole test.
    EarlyKeyDispatcher::instance().install(m_view.get());
    m_view->show();
    if (!QTest::qWaitForWindowExposed(m_view.get()))
        return false;
    m_view->requestActivate();
    // The window must be active, not just exposed, for its focus item to be in place when a test
    // sends keys.
    return QTest::qWaitForWindowActive(m_view.get());
}

QQuickItem *TestCentralMenu::push(const char *component, bool dismissible)
{
    // Stays invalid if the call fails, and the cast below then gives null.
    QVariant route;
    const QVariantMap options{{QStringLiteral("barrierDismissible"), dismissible}, {QStringLiteral("barrierLabel"), QStringLiteral("Dismiss")}};
    // Arguments and result all travel as QVariant, the form in which untyped QML functions appear
    // to C++.
    QMetaObject::invokeMethod(m_host, "push", Q_RETURN_ARG(QVariant, route),
                              Q_ARG(QVariant, m_view->rootObject()->property(component)), Q_ARG(QVariant, QVariantMap()),
                              Q_ARG(QVariant, options));
    auto *item = route.value<QQuickItem *>();
    // The first opening also sets up the route's blur, which on a loaded machine takes far
    // longer than the entrance itself.
    if (!item || !QTest::qWaitFor([&] { return item->property("t").toReal() == 1.0; }, 30000))
        return nullptr;
    return item;
}

QQuickItem *TestCentralMenu::openMenu(int height)
{
    if (!showScene(height))
        return nullptr;
    QQuickItem *route = push("dialog", true);
    // Null if either the route or the menu in it is missing, and the caller gets null in both
    // cases. On success the route is returned, since its closing state is what tests watch.
    m_menu = route ? qobject_cast<CentralMenuState *>(findItemBelow(route, QStringLiteral("menu"))) : nullptr;
    return m_menu ? route : nullptr;
}

void TestCentralMenu::sendKey(QEvent::Type type, Qt::Key key, bool autoRepeat)
{
    // QTest's key functions take no auto-repeat flag, so the event is built by hand. sendEvent
    // delivers it before returning and does not take ownership, so it can live on the stack.
    QKeyEvent event(type, key, Qt::NoModifier, QString(), autoRepeat);
    QCoreApplication::sendEvent(m_view.get(), &event);
}

void TestCentralMenu::pillFollowsTheSelectedHoveredAndConfirmingRow()
{
    QVERIFY(openMenu());
    // Rows 0 and 1 are tabs, each 30 high. The action row would start at 60, but the hairline at
    // 70 and the space round it push it down to 81.
    QCOMPARE((QList<qreal>{m_menu->getPillTop(0), m_menu->getPillTop(1), m_menu->getPillTop(2)}), (QList<qreal>{0, 30, 81}));
    QCOMPARE(m_menu->getPillColor(2), kActionPill);
    QQuickItem *pill = find("pill");
    QQuickItem *hairline = find("rowsHairline");
    QVERIFY(hairline->isVisible());
    QCOMPARE(hairline->y(), 2 * 30.0 + 10);
    QCOMPARE(pill->y(), 0.0);
    QCOMPARE(pill->property("colour").value<QColor>(), kTabPill);
    // Mapped into the pill's parent, because the row's own y is relative to another item. It must
    // agree with getPillTop(2).
    QCOMPARE(find("actionRow0")->mapToItem(pill->parentItem(), QPointF()).y(), 81.0);

    // Hovering the action row moves the pill there and turns it red. Its 300 ms slide is not
    // timed here: on two busy cores one frame can take longer than the whole slide.
    QTest::mouseMove(m_view.get(), centreOf(find("actionRow0")));
    // The row changes as soon as the mouse moves, while the pill's position and colour are
    // animated and have to be polled.
    QCOMPARE(m_menu->pillRow(), 2);
    QTRY_COMPARE(pill->y(), 81.0);
    QTRY_COMPARE(pill->property("colour").value<QColor>(), kActionPill);
    QCOMPARE(m_view->cursor().shape(), Qt::PointingHandCursor);
    // The menu is 625 wide and centred in 800, so it begins at x = 87.5 and this point is outside
    // it.
    QTest::mouseMove(m_view.get(), QPoint(5, 5));
    QTRY_COMPARE(pill->y(), 0.0);
    QTRY_COMPARE(pill->property("colour").value<QColor>(), kTabPill);

    // A tab row selects its tab and shows its content in place of the other.
    QTest::mouseClick(m_view.get(), Qt::LeftButton, {}, centreOf(find("tabRow1")));
    QCOMPARE(m_menu->selectedTabIndex(), 1);
    QTRY_COMPARE(pill->y(), 30.0);
    QVERIFY(find("otherContent"));
    // The content of the tab left behind is gone from the item tree, not merely hidden.
    QVERIFY(!find("profileContent"));
    QTRY_COMPARE(find("tabRow1")->property("shownColour").value<QColor>(), QColor(Qt::white));

    // The confirmation the action row asked for keeps the pill on that row when the mouse leaves.
    QTest::mouseClick(m_view.get(), Qt::LeftButton, {}, centreOf(find("actionRow0")));
    QVERIFY(m_menu->showingConfirmation());
    QCOMPARE(m_menu->confirmHighlightedMessage(), QStringLiteral("alice#AB12"));
    QTest::mouseMove(m_view.get(), QPoint(5, 5));
    // No row is hovered any more, so only the open confirmation can be holding the pill at 81.
    QCOMPARE(m_menu->hoveredButtonIndex(), -1);
    QTRY_COMPARE(pill->y(), 81.0);
    QCOMPARE(pill->property("colour").value<QColor>(), kActionPill);

    QQuickItem *no = nullptr;
    // The button may appear only some frames after the state changes, so its visibility is awaited
    // before its centre is used.
    QTRY_VERIFY((no = find("cancelButton")) && no->isVisible());
    QTest::mouseClick(m_view.get(), Qt::LeftButton, {}, centreOf(no));
    QVERIFY(!m_menu->showingConfirmation());
    // The pill goes back to tab 1, selected earlier, not to the first row.
    QTRY_COMPARE(pill->y(), 30.0);
    QTRY_COMPARE(pill->property("colour").value<QColor>(), kTabPill);
}

void TestCentralMenu::escapeDuringAnAsyncConfirmKeepsConfirmationAndDialog()
{
    QQuickItem *route = openMenu();
    QVERIFY(route);
    QObject *root = m_view->rootObject();
    EscapeCounter keys;
    // The counter sits on the focused item, where a key arrives only if no early handler has taken
    // it.
    m_view->activeFocusItem()->installEventFilter(&keys);

    QTest::mouseClick(m_view.get(), Qt::LeftButton, {}, centreOf(find("actionRow0")));
    QQuickItem *yes = nullptr;
    QTRY_VERIFY((yes = find("confirmButton")) && yes->isVisible());
    QTest::mouseClick(m_view.get(), Qt::LeftButton, {}, centreOf(yes));
    // The click has already run pending(), so the action is under way and root.settle holds its
    // functions.
    QVERIFY(m_menu->isConfirming());
    QJSValue settle = m_view->engine()->toScriptValue(root->property("settle"));
    QVERIFY(settle.property(QStringLiteral("resolve")).isCallable());

    // A press, a held key's repeat and the release must all be swallowed while the action runs.
    sendKey(QEvent::KeyPress, Qt::Key_Escape);
    sendKey(QEvent::KeyPress, Qt::Key_Escape, true);
    sendKey(QEvent::KeyRelease, Qt::Key_Escape);
    // A close that was only posted would otherwise pass the checks below unseen.
    deliverPostedEvents();
    QVERIFY(m_menu->showingConfirmation());
    QVERIFY(m_menu->isConfirming());
    QVERIFY(!route->property("closing").toBool());
    QCOMPARE(keys.escapes, 0);
    QTRY_VERIFY(find("spinner") && find("spinner")->opacity() == 1.0);

    // The action ends: the confirmation closes and the dialog stays.
    settle.property(QStringLiteral("resolve")).call();
    // Promise reactions run as later jobs, so the confirmation cannot be expected to be closed
    // right after the call.
    QTRY_VERIFY(!m_menu->showingConfirmation());
    QVERIFY(!m_menu->isConfirming());
    QVERIFY(!route->property("closing").toBool());
}

void TestCentralMenu::escapeClosesTheConfirmationFirstAndThenTheDialog()
{
    QQuickItem *route = openMenu();
    QVERIFY(route);
    // The route's closed signal is connected by its signature in text, since the test has no C++
    // class that declares it.
    QSignalSpy closed(route, SIGNAL(closed(QVariant)));
    QTest::mouseClick(m_view.get(), Qt::LeftButton, {}, centreOf(find("actionRow0")));
    QVERIFY(m_menu->showingConfirmation());

    // A repeat is ignored, so holding Escape cannot run through the confirmation and on to the
    // dialog.
    sendKey(QEvent::KeyPress, Qt::Key_Escape, true);
    QVERIFY(m_menu->showingConfirmation());
    sendKey(QEvent::KeyPress, Qt::Key_Escape);
    sendKey(QEvent::KeyRelease, Qt::Key_Escape);
    QVERIFY(!m_menu->showingConfirmation());
    // The press that closed the confirmation was used up by it and did not reach the route as
    // well.
    QVERIFY(!route->property("closing").toBool());

    // The handler has gone with the confirmation: Escape now reaches the dismissible route.
    QTest::keyClick(m_view.get(), Qt::Key_Escape);
    QVERIFY(route->property("closing").toBool());
    // The closing property is set at once, but the signal may come later, so it is awaited.
    QTRY_COMPARE(closed.count(), 1);
}

void TestCentralMenu::failedConfirmClosesAndReachesItsAwaiter_data()
{
    QTest::addColumn<QString>("script");
    QTest::addColumn<QString>("failure");
    // An empty script selects the C++ coroutine. The other rows evaluate theirs to a JavaScript
    // function.
    QTest::newRow("task fails") << QString() << QStringLiteral("gone wrong");
    QTest::newRow("promise rejects") << QStringLiteral("(function () { return Promise.reject('refused') })")
                                     << QStringLiteral("refused");
    // An Error object arrives as its string form, with the "Error: " prefix, whereas the rejected
    // string above arrives as it is.
    QTest::newRow("function throws") << QStringLiteral("(function () { throw new Error('thrown') })")
                                     << QStringLiteral("Error: thrown");
}

void TestCentralMenu::failedConfirmClosesAndReachesItsAwaiter()
{
    QFETCH(QString, script);
    QFETCH(QString, failure);
    QVERIFY(openMenu());
    if (script.isEmpty()) {
        // The lambda captures nothing, so its coroutine does not depend on the closure object
        // after it suspends.
        m_menu->showConfirmation(QStringLiteral("Are you sure you want to delete your "), QStringLiteral("avatar"), QStringLiteral("?"),
                                 []() -> QCoro::Task<void> {
                                     QTimer tick;
                                     // Waiting 10 ms makes the failure come after the coroutine
                                     // has suspended, not while confirm() is still starting it.
                                     tick.start(10);
                                     // The timer's own awaiter: a signal awaiter would bind QTimer's private tag.
                                     co_await tick;
                                     throw std::runtime_error("gone wrong");
                                 });
    } else {
        m_menu->showConfirmation(QStringLiteral("Are you sure you want to delete your "), QStringLiteral("avatar"), QStringLiteral("?"),
                                 m_view->engine()->evaluate(script));
    }
    QVERIFY(m_menu->showingConfirmation());
    QCOMPARE(m_menu->pillRow(), 0);  // no row asked: the pill stays on the selected tab

    QString caught;
    try {
        // The failure must come out of the awaited task as an exception. If none came, caught
        // would stay empty and the comparison below would fail.
        awaitTask(m_menu->confirm());
    } catch (const std::exception &error) {
        caught = QString::fromUtf8(error.what());
    }
    QCOMPARE(caught, failure);
    QVERIFY(!m_menu->showingConfirmation());
    QVERIFY(!m_menu->isConfirming());
    QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    // False means no early handler took the key, so the failed confirmation has removed its Escape
    // handler too.
    QVERIFY(!EarlyKeyDispatcher::instance().dispatch(escape));
}

void TestCentralMenu::frameHeightRule_data()
{
    QTest::addColumn<qreal>("screen");
    QTest::addColumn<bool>("fixed");
    QTest::addColumn<qreal>("natural");
    QTest::addColumn<qreal>("expected");
    // A fixed height is the screen less 160, here 720 - 160 = 560, and the natural height of 200
    // plays no part.
    QTest::newRow("fixed, 720") << 720.0 << true << 200.0 << 560.0;
    QTest::newRow("fixed, 700") << 700.0 << true << 200.0 << 540.0;
    // 1200 - 160 would be 1040, so the limit of 900 applies.
    QTest::newRow("fixed, 1200") << 1200.0 << true << 200.0 << 900.0;
    QTest::newRow("content, short") << 720.0 << false << 300.0 << 300.0;
    // Content-high frames obey the same limits: 700 is cut to 560 here, and 1500 to 900 in the
    // next row.
    QTest::newRow("content, taller than 720 leaves") << 720.0 << false << 700.0 << 560.0;
    QTest::newRow("content, taller than 900") << 2000.0 << false << 1500.0 << 900.0;
    // 100 - 160 is -60, and the height stops at 0 instead of going negative.
    QTest::newRow("tiny window") << 100.0 << true << 200.0 << 0.0;
}

void TestCentralMenu::frameHeightRule()
{
    QFETCH(qreal, screen);
    QFETCH(bool, fixed);
    QFETCH(qreal, natural);
    QFETCH(qreal, expected);
    // Needs no window or QML scene, because the height follows from the three values set below.
    CentralMenuState menu;
    menu.setScreenHeight(screen);
    menu.setFixedHeight(fixed);
    menu.setNaturalHeight(natural);
    QCOMPARE(menu.frameHeight(), expected);
    QCOMPARE(menu.implicitHeight(), expected);
    QCOMPARE(menu.implicitWidth(), 625.0);
}

void TestCentralMenu::frameStaysInsideA720Window()
{
    QVERIFY(openMenu(720));
    const QRectF frame = m_menu->mapRectToScene(QRectF(0, 0, m_menu->width(), m_menu->height()));
    QCOMPARE(frame.height(), 560.0);
    QCOMPARE(frame.width(), 625.0);
    // A frame 560 high centred in 720 leaves (720 - 560) / 2 = 80 above and below.
    QCOMPARE(frame.top(), 80.0);
    QCOMPARE(frame.bottom(), 720.0 - 80);
    // The rectangle is in the row's own coordinates. The action row must lie wholly inside the
    // frame even at this window height.
    const QRectF logOut = find("actionRow0")->mapRectToScene(QRectF(0, 0, 180, 30));
    QVERIFY(frame.contains(logOut));
}

void TestCentralMenu::closeButtonClosesOnlyItsOwnRoute()
{
    QQuickItem *lower = openMenu();
    QVERIFY(lower);
    CentralMenuState *lowerMenu = m_menu;
    QSignalSpy lowerClosed(lower, SIGNAL(closed(QVariant)));

    // A late close of a dialog that another one now covers closes only its own route.
    QQuickItem *upper = push("plain", false);
    QVERIFY(upper);
    lowerMenu->closeDialog();
    QVERIFY(lower->property("closing").toBool());
    QVERIFY(!upper->property("closing").toBool());
    // Closing twice is allowed: the second call must neither reach the route above nor add another
    // closed signal.
    lowerMenu->closeDialog();
    QTRY_COMPARE(lowerClosed.count(), 1);
    QVERIFY(!upper->property("closing").toBool());

    // The close button itself, on the top dialog.
    QQuickItem *top = push("dialog", true);
    QVERIFY(top);
    // Searched below the new route, since its item names are the same as those of the first
    // dialog.
    QQuickItem *close = findItemBelow(top, QStringLiteral("closeButton"));
    QCOMPARE(close->size(), QSizeF(16, 16));
    CentralMenuState *topMenu = qobject_cast<CentralMenuState *>(findItemBelow(top, QStringLiteral("menu")));
    // Compares the button's top right corner, so it checks margins of 19 from both the right and
    // the top edge of the frame.
    QCOMPARE(close->mapToItem(topMenu, QPointF(close->width(), 0)), QPointF(625 - 19, 19));
    QTest::mouseMove(m_view.get(), centreOf(close));
    QCOMPARE(m_view->cursor().shape(), Qt::PointingHandCursor);
    QTest::mouseClick(m_view.get(), Qt::LeftButton, {}, centreOf(close));
    QVERIFY(top->property("closing").toBool());
    QVERIFY(!upper->property("closing").toBool());
}

void TestCentralMenu::withoutActionRowsThePillStaysOnTheSelectedTab()
{
    QVERIFY(showScene(720));
    QQmlComponent bare(m_view->engine());
    bare.setData(R"(import QtQuick
import Corvalen
CentralMenu {
    title: "Add Server"
    tabs: [ CentralMenuTab { label: "Create" }, CentralMenuTab { label: "Join" },
            CentralMenuTab { label: "Third"; content: Component { Item { implicitHeight: 400 } } } ]
})", QUrl(QStringLiteral("qrc:/test/Bare.qml")));
    // This pointer owns the menu and goes out of scope before cleanup destroys the view and its
    // engine.
    std::unique_ptr<QObject> object(bare.create());
    auto *menu = qobject_cast<CentralMenuState *>(object.get());
    QVERIFY2(menu, qPrintable(bare.errorString()));
    // Sets only the visual parent, which puts the menu in the window so that mouse events reach
    // it.
    menu->setParentItem(m_view->rootObject());
    QVERIFY(!findItemBelow(menu, QStringLiteral("rowsHairline"))->isVisible());
    QQuickItem *pill = findItemBelow(menu, QStringLiteral("pill"));
    QQuickItem *third = findItemBelow(menu, QStringLiteral("tabRow2"));
    // Taken while the first tab, which has no content, is selected, to show that the height grows
    // with the selection.
    const qreal naturalBefore = menu->naturalHeight();
    QTest::mouseMove(m_view.get(), centreOf(third));
    // Hovering another tab does not move the pill. It takes the click below, after which row 2
    // puts it at 2 * 30 = 60.
    QCOMPARE(menu->pillRow(), 0);
    QTest::mouseClick(m_view.get(), Qt::LeftButton, {}, centreOf(third));
    QTRY_COMPARE(pill->y(), 60.0);
    QCOMPARE(pill->property("colour").value<QColor>(), kTabPill);
    // Without a fixed height the frame is as high as the content and its margins.
    QCOMPARE(menu->naturalHeight(), 440.0);
    QVERIFY(naturalBefore < 440);
    // The content's 400 and 40 of margins make 440, below the 560 that a window of 720 allows, so
    // nothing is cut.
    QCOMPARE(menu->height(), 440.0);
}

void TestCentralMenu::notificationLayerHoldsBubblesAndLetsClicksThrough()
{
    QVERIFY(openMenu());
    QQuickItem *layer = m_menu->notificationOverlay();
    QVERIFY(layer);
    QCOMPARE(layer->size(), m_menu->size());
    QQuickItem *host = find("bubbleHost");
    // The bubble's host sits inside the tab content, and its overlayResolver sends the bubble to
    // the menu's layer.
    QMetaObject::invokeMethod(host, "show", Q_ARG(QVariant, QStringLiteral("Copied!")));
    QQuickItem *entry = nullptr;
    QTRY_VERIFY((entry = findItemBelow(layer, QStringLiteral("notificationEntry"))));
    // Without clipping, a bubble near the edge can be drawn beyond the frame.
    QVERIFY(!layer->clip());

    QQuickItem *area = find("contentArea");
    QTest::mouseClick(m_view.get(), Qt::LeftButton, {}, centreOf(area));
    // The layer is as large as the menu and so covers this area. One tap shows that the click went
    // through to the content.
    QCOMPARE(m_view->rootObject()->property("taps").toInt(), 1);
}

// The tests open a window, so they need the application object with GUI support that this macro
// creates.
QTEST_MAIN(TestCentralMenu)
#include "tst_central_menu.moc"
