#include "shared/services/early_key_dispatcher.h"
#include "shared/services/app_services.h"
#include "shared/widgets/eyedropper/eyedropper_overlay.h"
#include "support/await_task.h"
#include "support/posted_events.h"
#include "support/qml_view.h"

#include <QKeyEvent>
#include <QQuickItem>
#include <QQuickView>
#include <QTest>
#include <QtQml/qqmlextensionplugin.h>

#include <memory>

Q_IMPORT_QML_PLUGIN(CorvalenPlugin)

namespace {

// The capture boundary lies 20 right and 10 down of the window's origin, so a pick that skips
// the conversion into the boundary's coordinates lands on another colour.
const QByteArray scene = R"(
Item {
    width: 420; height: 310
    property int escapesBelow: 0
    Rectangle { anchors.fill: parent; color: "black" }
    AppRepaintBoundary {
        x: 20; y: 10; width: 400; height: 300
        Rectangle { width: 200; height: 300; color: "#123456" }
        Rectangle { x: 200; width: 200; height: 300; color: "#ABCDEF" }
        Rectangle { width: 10; height: 10; color: "#FF0000" }
        Rectangle { x: 399; y: 299; width: 1; height: 1; color: "#00FF00" }
        Item {
            objectName: "below"
            focus: true
            Keys.onEscapePressed: escapesBelow++
        }
    }
})";

QQuickItem *findItem(QQuickItem *root, const QString &name)
{
    for (QQuickItem *child : root->childItems()) {
        if (child->objectName() == name)
            return child;
        if (QQuickItem *found = findItem(child, name))
            return found;
    }
    return nullptr;
}

} // namespace

// The colour eyedropper over a real window: what it picks, how it ends, what it draws.
class TestEyedropperOverlay : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void picksTheColourUnderThePointer_data();
    void picksTheColourUnderThePointer();
    void escapeAndRightClickEndWithoutAColour_data();
    void escapeAndRightClickEndWithoutAColour();
    void loupeShowsThePixelsAndItsLabelStaysInside();
    void withoutACaptureBoundaryNothingShows();

private:
    QQuickItem *show(const QByteArray &qml);
    bool start(QPoint windowPosition);
    // The first synthetic move into a freshly inserted item only enters it; a second one moves.
    void movePointer(QPoint to)
    {
        QTest::mouseMove(m_view.get(), to - QPoint(1, 1));
        QTest::mouseMove(m_view.get(), to);
    }
    QQuickItem *loupe() const { return findItem(m_view->contentItem(), QStringLiteral("eyedropperLoupe")); }
    QString hexShown() const
    {
        QQuickItem *hex = findItem(m_view->contentItem(), QStringLiteral("eyedropperHex"));
        return hex ? hex->property("text").toString() : QString();
    }

    AppServices m_services;
    std::unique_ptr<QQuickView> m_view;
    QList<QColor> m_picked;
    QList<bool> m_activeWhenPicked;
};

void TestEyedropperOverlay::init()
{
    QVERIFY(show(scene));
}

void TestEyedropperOverlay::cleanup()
{
    // Closing the window ends a showing that a failed test left open.
    m_view.reset();
    QTRY_VERIFY(!EyedropperOverlay::isActive());
    m_picked.clear();
    m_activeWhenPicked.clear();
}

QQuickItem *TestEyedropperOverlay::show(const QByteArray &qml)
{
    m_view = createQmlView(qml);
    if (!m_view)
        return nullptr;
    EarlyKeyDispatcher::instance().install(m_view.get());
    m_view->show();
    m_view->requestActivate();
    if (!QTest::qWaitForWindowActive(m_view.get()))
        return nullptr;
    return m_view->rootObject();
}

bool TestEyedropperOverlay::start(QPoint windowPosition)
{
    QQuickItem *context = findItem(m_view->contentItem(), QStringLiteral("below"));
    awaitTask(EyedropperOverlay::start(context ? context : m_view->rootObject(), windowPosition, [this](const QColor &colour) {
        m_picked.append(colour);
        m_activeWhenPicked.append(EyedropperOverlay::isActive());
    }));
    return EyedropperOverlay::isActive() && loupe();
}

void TestEyedropperOverlay::picksTheColourUnderThePointer_data()
{
    QTest::addColumn<QPoint>("at");
    QTest::addColumn<QString>("hex");
    QTest::newRow("left region") << QPoint(100, 150) << QStringLiteral("#123456");
    QTest::newRow("right region") << QPoint(350, 150) << QStringLiteral("#ABCDEF");
    QTest::newRow("boundary's top-left, not the window's") << QPoint(25, 15) << QStringLiteral("#FF0000");
    QTest::newRow("bottom-right corner: last column and row") << QPoint(419, 309) << QStringLiteral("#00FF00");
}

void TestEyedropperOverlay::picksTheColourUnderThePointer()
{
    QFETCH(QPoint, at);
    QFETCH(QString, hex);
    QVERIFY(!EyedropperOverlay::isActive());
    QVERIFY(start(QPoint(150, 100)));
    // The loupe shows at once where the eyedropper was started.
    QTRY_COMPARE(loupe()->mapToScene(QPointF(0, 0)), QPointF(150, 100));
    QCOMPARE(hexShown(), QStringLiteral("#123456"));

    movePointer(at);
    QTRY_COMPARE(hexShown(), hex);
    QTest::mouseClick(m_view.get(), Qt::LeftButton, {}, at);
    QCOMPARE(m_picked.size(), 1);
    QCOMPARE(m_picked.first().name(QColor::HexArgb).toUpper(), QStringLiteral("#FF") + hex.mid(1));
    // Still active while the click that picked is handled; off afterwards, and the overlay gone.
    QVERIFY(m_activeWhenPicked.first());
    QTRY_VERIFY(!EyedropperOverlay::isActive());
    QTRY_VERIFY(!loupe());
}

void TestEyedropperOverlay::escapeAndRightClickEndWithoutAColour_data()
{
    QTest::addColumn<bool>("escape");
    QTest::newRow("Escape") << true;
    QTest::newRow("right click") << false;
}

void TestEyedropperOverlay::escapeAndRightClickEndWithoutAColour()
{
    QFETCH(bool, escape);
    // A menu beneath, whose early Escape handler was added first, stays open while it sees the
    // eyedropper active.
    QList<bool> menuSawActive;
    const auto menu = EarlyKeyDispatcher::instance().add([&](QKeyEvent &event) {
        if (event.key() == Qt::Key_Escape && event.type() == QEvent::KeyPress)
            menuSawActive.append(EyedropperOverlay::isActive());
        return false;
    });
    QVERIFY(start(QPoint(150, 100)));
    movePointer(QPoint(300, 100));
    if (escape) {
        // A key-up alone is consumed but does not end it.
        QTest::keyRelease(m_view.get(), Qt::Key_Escape);
        deliverPostedEvents();
        QVERIFY(EyedropperOverlay::isActive());
        QVERIFY(loupe());
        QTest::keyPress(m_view.get(), Qt::Key_Escape);
        QCOMPARE(menuSawActive, QList<bool>{true});
        QTest::keyRelease(m_view.get(), Qt::Key_Escape);
    } else {
        QTest::mouseClick(m_view.get(), Qt::RightButton, {}, QPoint(300, 100));
    }
    QTRY_VERIFY(!EyedropperOverlay::isActive());
    QTRY_VERIFY(!loupe());
    EarlyKeyDispatcher::instance().remove(menu);
    QVERIFY(m_picked.isEmpty());
    QCOMPARE(m_view->rootObject()->property("escapesBelow").toInt(), 0);

    // Once ended, Escape reaches the views again.
    findItem(m_view->contentItem(), QStringLiteral("below"))->forceActiveFocus();
    QTest::keyClick(m_view.get(), Qt::Key_Escape);
    QCOMPARE(m_view->rootObject()->property("escapesBelow").toInt(), 1);
}

void TestEyedropperOverlay::loupeShowsThePixelsAndItsLabelStaysInside()
{
    // On the border of the two regions: the ring shows the colour under the pointer, the
    // magnified cells both colours, the label sits below the loupe.
    QVERIFY(start(QPoint(220, 60)));
    QTRY_COMPARE(loupe()->mapToScene(QPointF(0, 0)), QPointF(220, 60));
    QCOMPARE(hexShown(), QStringLiteral("#ABCDEF"));
    QImage frame;
    const auto at = [&](qreal x, qreal y) {
        const qreal ratio = frame.devicePixelRatio();
        return frame.pixelColor(QPoint(qRound(x * ratio), qRound(y * ratio)));
    };
    // The magnified cells follow the pointer once the loupe has drawn.
    QTRY_VERIFY((frame = m_view->grabWindow(), at(220 - 3 * 80.0 / 11, 60 + 2 * 80.0 / 11) == QColor(0x12, 0x34, 0x56)));
    if (qEnvironmentVariableIsSet("CORVALEN_SCREENSHOT"))
        frame.save(qEnvironmentVariable("CORVALEN_SCREENSHOT"));
    QCOMPARE(at(220 + 40, 60), QColor(0xAB, 0xCD, 0xEF));
    QCOMPARE(at(220 - 40, 60), QColor(0xAB, 0xCD, 0xEF));
    QCOMPARE(at(220 + 3 * 80.0 / 11, 60 + 2 * 80.0 / 11), QColor(0xAB, 0xCD, 0xEF));
    QCOMPARE(at(220 - 3 * 80.0 / 11, 60 + 2 * 80.0 / 11), QColor(0x12, 0x34, 0x56));
    QQuickItem *label = findItem(m_view->contentItem(), QStringLiteral("eyedropperLabel"));
    QCOMPARE(label->mapToScene(QPointF(0, 0)).y(), 60.0 + 50);

    // Near the bottom the label moves above the loupe, its bottom 50 above the pointer.
    movePointer(QPoint(100, 290));
    QTRY_COMPARE(label->mapToScene(QPointF(0, label->height())).y(), 290.0 - 50);
    QTest::mouseClick(m_view.get(), Qt::RightButton, {}, QPoint(100, 290));
}

void TestEyedropperOverlay::withoutACaptureBoundaryNothingShows()
{
    QVERIFY(show("Item { width: 200; height: 100; Item { objectName: \"below\" } }"));
    QVERIFY(!start(QPoint(50, 50)));
    QVERIFY(!EyedropperOverlay::isActive());
    QVERIFY(!loupe());
}

QTEST_MAIN(TestEyedropperOverlay)
#include "tst_eyedropper_overlay.moc"
