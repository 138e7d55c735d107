#include <QQuickItem>
#include <QQuickView>
#include <QTemporaryDir>
#include <QTest>
#include <QtQml/qqmlextensionplugin.h>

#include <memory>

#include "shared/services/early_key_dispatcher.h"
#include "core/window/widgets/window_content_scaler.h"
#include "features/dashboard/screens/dashboard_screen.h"
#include "shared/services/app_services.h"
#include "shared/services/secure_storage.h"
#include "shared/utils/open_menus.h"
#include "support/await_task.h"
#include "support/posted_events.h"
#include "support/qml_view.h"

Q_IMPORT_QML_PLUGIN(CorvalenPlugin)

namespace {

// Two cards in zoomed content, each opening its menu on a right click into the overlay host
// the way the dashboard's openers do: one entry holding the barrier over the whole host and
// the menu above it at the click. Card A listens with a MouseArea, card B with a TapHandler;
// below them a list to scroll and a card that shows hover.
const char *const kScene = R"(

Item {
    id: root
    width: 900; height: 600

    property alias scaler: scaler
    property alias list: list
    property alias hoverArea: hoverArea
    property alias hoverHandler: hoverHandler
    property bool escapeDismisses: true
    property var opened: []
    property var dismissed: []
    property int clicksBelow: 0
    property int escapesBelow: 0

    function open(name, globalPoint) {
        opened = opened.concat([name])
        overlays.insert(menuEntry, { name: name, at: overlays.mapFromGlobal(globalPoint.x, globalPoint.y) })
    }

    WindowContentScaler {
        id: scaler
        anchors.fill: parent
        initialScale: 1.25
        zoomEnabled: true

        Item {
            anchors.fill: parent
            focus: true
            Keys.onEscapePressed: root.escapesBelow++

            Rectangle {
                objectName: "cardA"
                x: 20; y: 20; width: 200; height: 120; color: "#202025"
                MouseArea {
                    anchors.fill: parent
                    acceptedButtons: Qt.AllButtons
                    onClicked: (mouse) => mouse.button === Qt.RightButton
                        ? root.open("A", parent.mapToGlobal(mouse.x, mouse.y)) : root.clicksBelow++
                }
            }
            Rectangle {
                objectName: "cardB"
                x: 260; y: 20; width: 200; height: 120; color: "#202025"
                TapHandler {
                    acceptedButtons: Qt.AllButtons
                    onTapped: (point, button) => button === Qt.RightButton
                        ? root.open("B", parent.mapToGlobal(point.position)) : root.clicksBelow++
                }
            }
            Rectangle {
                objectName: "hoverCard"
                x: 500; y: 20; width: 150; height: 120; color: "#202025"
                MouseArea { id: hoverArea; anchors.fill: parent; hoverEnabled: true; cursorShape: Qt.PointingHandCursor }
                HoverHandler { id: hoverHandler }
            }
            ListView {
                id: list
                objectName: "list"
                x: 20; y: 180; width: 300; height: 200
                clip: true
                model: 60
                delegate: Rectangle { width: 300; height: 30; color: index % 2 ? "#131315" : "#202025" }
            }
        }

        OverlayHost {
            id: overlays
            objectName: "overlayHost"
            anchors.fill: parent
        }
    }

    Component {
        id: menuEntry
        Item {
            id: entry
            objectName: "menuEntry"
            property string name
            property point at
            anchors.fill: parent

            ContextMenuBarrier {
                anchors.fill: parent
                dismissOnEscape: root.escapeDismisses
                onDismiss: {
                    root.dismissed = root.dismissed.concat([entry.name])
                    overlays.remove(entry)
                }
            }
            Rectangle {
                objectName: "menu"
                x: entry.at.x; y: entry.at.y; width: 120; height: 60; color: "#131315"
                MouseArea { anchors.fill: parent; acceptedButtons: Qt.AllButtons }
            }
        }
    }
}
)";

} // namespace

// The barrier under a context menu in a real window: what closes the menu, what reaches the
// views beneath, the right click that moves on to the next menu, Escape and the zoom.
class TestContextMenuBarrier : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();
    void clickOutsideClosesTheMenu_data();
    void clickOutsideClosesTheMenu();
    void wheelAndHoverStayOnTheBarrier();
    void escapeClosesOnceAndOnlyWhenAsked();
    void zoomChangeClosesTheMenuOnce();

private:
    QQuickItem *item(const char *name) const { return m_view->rootObject()->findChild<QQuickItem *>(QLatin1String(name)); }
    QList<QQuickItem *> entries() const { return m_view->rootObject()->findChildren<QQuickItem *>(QStringLiteral("menuEntry")); }
    QStringList list(const char *name) const { return m_view->rootObject()->property(name).toStringList(); }
    int count(const char *name) const { return m_view->rootObject()->property(name).toInt(); }
    // A point of a card, in window coordinates.
    QPoint on(const char *card, QPointF at) const { return item(card)->mapToScene(at).toPoint(); }
    void openMenuOfA();
    void sendKey(QEvent::Type type, int key, bool autoRepeat = false);

    AppServices m_services;
    QTemporaryDir m_storeDir;
    std::unique_ptr<SecureStorage> m_store;
    std::unique_ptr<QQuickView> m_view;
};

void TestContextMenuBarrier::initTestCase()
{
    QVERIFY(m_storeDir.isValid());
    m_store = std::make_unique<SecureStorage>(m_storeDir.path());
    // Zoom applies only while the dashboard is shown.
    DashboardScreen::isVisibleNotifier().setValue(true);

    m_view = createQmlView(kScene);
    QVERIFY(m_view);
    m_view->rootObject()->property("scaler").value<QQuickItem *>()->property("scalerState").value<WindowContentScalerState *>()->setStore(m_store.get());
    EarlyKeyDispatcher::instance().install(m_view.get());
    m_view->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_view.get()));
}

void TestContextMenuBarrier::init()
{
    // Keys reach the window only while it is active; other ui tests share the display.
    m_view->requestActivate();
    QVERIFY(QTest::qWaitForWindowActive(m_view.get()));
    QObject *root = m_view->rootObject();
    root->setProperty("opened", QVariantList());
    root->setProperty("dismissed", QVariantList());
    root->setProperty("clicksBelow", 0);
    root->setProperty("escapesBelow", 0);
    root->setProperty("escapeDismisses", true);
}

void TestContextMenuBarrier::cleanup()
{
    OpenMenus::dismissAll();
    QTRY_COMPARE(entries().size(), 0);
    QCOMPARE(OpenMenus::count(), 0);
}

void TestContextMenuBarrier::openMenuOfA()
{
    QTest::mouseClick(m_view.get(), Qt::RightButton, {}, on("cardA", {30, 30}));
    QCOMPARE(list("opened"), QStringList{"A"});
    QTRY_COMPARE(entries().size(), 1);
    QCOMPARE(OpenMenus::count(), 1);
}

void TestContextMenuBarrier::sendKey(QEvent::Type type, int key, bool autoRepeat)
{
    QKeyEvent event(type, key, Qt::NoModifier, QString(), autoRepeat);
    QCoreApplication::sendEvent(m_view.get(), &event);
}

void TestContextMenuBarrier::clickOutsideClosesTheMenu_data()
{
    QTest::addColumn<Qt::MouseButton>("button");
    QTest::addColumn<QByteArray>("card");
    QTest::addColumn<QStringList>("opened");

    QTest::newRow("left on the other card") << Qt::LeftButton << QByteArray("cardB") << QStringList{"A"};
    QTest::newRow("middle on the same card") << Qt::MiddleButton << QByteArray("cardA") << QStringList{"A"};
    QTest::newRow("right on a tap handler") << Qt::RightButton << QByteArray("cardB") << QStringList{"A", "B"};
    QTest::newRow("right on a mouse area") << Qt::RightButton << QByteArray("cardA") << QStringList{"A", "A"};
}

void TestContextMenuBarrier::clickOutsideClosesTheMenu()
{
    QFETCH(Qt::MouseButton, button);
    QFETCH(QByteArray, card);
    QFETCH(QStringList, opened);

    openMenuOfA();
    const QPoint at = on(card.constData(), {150, 90});
    QTest::mouseClick(m_view.get(), button, {}, at);
    QCOMPARE(list("dismissed"), QStringList{"A"});
    QTRY_COMPARE(list("opened"), opened);
    // Nothing else arrives, and no button reached a card.
    deliverPostedEvents();
    QCOMPARE(list("opened"), opened);
    QCOMPARE(list("dismissed"), QStringList{"A"});
    QCOMPARE(count("clicksBelow"), 0);

    const qsizetype stillOpen = opened.size() - 1;
    QTRY_COMPARE(entries().size(), stillOpen);
    QCOMPARE(OpenMenus::count(), stillOpen);
    if (stillOpen) {
        // The next menu opened where the right click was, in the zoomed overlay.
        QQuickItem *menu = entries().first()->findChild<QQuickItem *>(QStringLiteral("menu"));
        QCOMPARE(menu->mapToScene(QPointF(0, 0)).toPoint(), at);
    }
}

void TestContextMenuBarrier::wheelAndHoverStayOnTheBarrier()
{
    auto *listView = m_view->rootObject()->property("list").value<QQuickItem *>();
    QObject *hoverArea = m_view->rootObject()->property("hoverArea").value<QObject *>();
    QObject *hoverHandler = m_view->rootObject()->property("hoverHandler").value<QObject *>();
    const QPoint overList = listView->mapToScene(QPointF(150, 100)).toPoint();
    const QPoint overHoverCard = on("hoverCard", {75, 60});
    const auto wheel = [&] {
        QWheelEvent event(overList, m_view->mapToGlobal(overList), QPoint(), QPoint(0, -360), Qt::NoButton,
                          Qt::NoModifier, Qt::NoScrollPhase, false);
        QCoreApplication::sendEvent(m_view.get(), &event);
    };

    openMenuOfA();
    wheel();
    QTest::mouseMove(m_view.get(), overHoverCard);
    deliverPostedEvents();
    QCOMPARE(listView->property("contentY").toReal(), 0.0);
    QVERIFY(!hoverArea->property("containsMouse").toBool());
    QVERIFY(!hoverHandler->property("hovered").toBool());
    QCOMPARE(m_view->cursor().shape(), Qt::ArrowCursor);
    QCOMPARE(list("dismissed"), QStringList());

    // Once the menu is closed, the same input reaches them.
    QTest::mouseClick(m_view.get(), Qt::LeftButton, {}, QPoint(5, m_view->height() - 5));
    QTRY_COMPARE(entries().size(), 0);
    wheel();
    QTRY_VERIFY(listView->property("contentY").toReal() > 0);
    QTest::mouseMove(m_view.get(), overHoverCard + QPoint(2, 2));
    QTRY_VERIFY(hoverArea->property("containsMouse").toBool());
    QTRY_VERIFY(hoverHandler->property("hovered").toBool());
    QTRY_COMPARE(m_view->cursor().shape(), Qt::PointingHandCursor);
    QTest::mouseMove(m_view.get(), QPoint(5, m_view->height() - 5));
}

void TestContextMenuBarrier::escapeClosesOnceAndOnlyWhenAsked()
{
    openMenuOfA();
    // Escape held since before the menu opened: its repeats are taken but close nothing.
    sendKey(QEvent::KeyPress, Qt::Key_Escape, true);
    sendKey(QEvent::KeyRelease, Qt::Key_Escape);
    QCOMPARE(list("dismissed"), QStringList());
    QCOMPARE(count("escapesBelow"), 0);
    // Held Escape: the press, repeats and the release all arrive before the entry is removed.
    sendKey(QEvent::KeyPress, Qt::Key_Escape);
    for (int i = 0; i < 3; ++i)
        sendKey(QEvent::KeyPress, Qt::Key_Escape, true);
    sendKey(QEvent::KeyRelease, Qt::Key_Escape);
    QCOMPARE(list("dismissed"), QStringList{"A"});
    QCOMPARE(count("escapesBelow"), 0);
    // Other keys pass.
    sendKey(QEvent::KeyPress, Qt::Key_A);
    QTRY_COMPARE(entries().size(), 0);
    // Gone with the barrier: Escape reaches the focused view again.
    sendKey(QEvent::KeyPress, Qt::Key_Escape);
    QCOMPARE(count("escapesBelow"), 1);

    // A barrier not asked to take Escape leaves it to the focused view.
    m_view->rootObject()->setProperty("escapeDismisses", false);
    m_view->rootObject()->setProperty("opened", QVariantList());
    openMenuOfA();
    sendKey(QEvent::KeyPress, Qt::Key_Escape);
    QCOMPARE(count("escapesBelow"), 2);
    deliverPostedEvents();
    QCOMPARE(entries().size(), 1);
    QCOMPARE(list("dismissed"), QStringList{"A"});
}

void TestContextMenuBarrier::zoomChangeClosesTheMenuOnce()
{
    QQuickItem *cardA = item("cardA");
    openMenuOfA();
    // A right button held on the barrier while the zoom changes, then released.
    const QPoint onCardB = on("cardB", {50, 50});
    QTest::mousePress(m_view.get(), Qt::RightButton, {}, onCardB);
    QTest::keyClick(m_view.get(), Qt::Key_Equal, Qt::ControlModifier);
    QTRY_COMPARE(WindowContentScaler::scaleOf(cardA), 1.35);
    QCOMPARE(list("dismissed"), QStringList{"A"});
    QTRY_COMPARE(entries().size(), 0);
    QCOMPARE(OpenMenus::count(), 0);
    QTest::mouseRelease(m_view.get(), Qt::RightButton, {}, onCardB);
    deliverPostedEvents();
    QCOMPARE(list("dismissed"), QStringList{"A"});
    QCOMPARE(list("opened"), QStringList{"A"});

    QTest::keyClick(m_view.get(), Qt::Key_0, Qt::ControlModifier);
    QTRY_COMPARE(WindowContentScaler::scaleOf(cardA), 1.0);
    // The store takes its writes in turn: the read comes after both zoom writes.
    QCOMPARE(awaitTask(m_store->read(QStringLiteral("window_zoom_scale"))), std::optional<QString>(QStringLiteral("1.0")));
}

QTEST_MAIN(TestContextMenuBarrier)
#include "tst_context_menu_barrier.moc"
