/*
 * Shows small QML scenes with the menu panel and checks how it reacts to the pointer and how it
 * lays out its rows. A test passes its scene to show(), looks items up by object name, then moves
 * or clicks the mouse and compares colours, positions and sizes. Animated values are retried until
 * they settle, while values that should already hold are compared at once. The view is dropped
 * after each test, so hover state does not carry over.
 */
#include <QColor>
#include <QCursor>
#include <QQuickItem>
#include <QQuickView>
#include <QTest>
#include <QtQml/qqmlextensionplugin.h>

#include <memory>

#include "support/qml_view.h"
#include "support/scene_points.h"
#include "support/visual_tree.h"

// Registers the statically linked module; without it the menu types in the scenes would be
// unknown.
Q_IMPORT_QML_PLUGIN(CorvalenPlugin)

namespace {

// Text colour of a row that sets none of its own, both while not hovered and while disabled.
const QColor kSecondary = QColor::fromRgba(0xFF7A7A83);
// Pill colour for a row that gives no hoverColour.
const QColor kDefaultPill = QColor::fromRgba(0xFF202025);

}  // namespace

// The context-menu panel in a real window: the hover pill, the row colours, taps and the layout.
class TestOnClickMenu : public QObject
{
    Q_OBJECT
private slots:
    void cleanup() { m_view.reset(); }
    void pillSlidesBetweenRowsAndFadesInPlace();
    void rowColoursAndTaps_data();
    void rowColoursAndTaps();
    void rowsShareTheWidestWidth();
    void childVariantHoldsItsView();

private:
    QQuickItem *show(const QByteArray &qml);
    QQuickItem *find(const QString &name) const;

    std::unique_ptr<QQuickView> m_view;
};

// Builds and shows the scene and returns its root, which the view owns. QVERIFY can only be used
// in a function returning void, so failure is reported as null and each caller checks it.
QQuickItem *TestOnClickMenu::show(const QByteArray &qml)
{
    // The display's own pointer stays clear of the menus, so only the test's moves hover rows.
    QCursor::setPos(0, 0);
    m_view = createQmlView(qml);
    if (!m_view)
        return nullptr;
    m_view->setColor(Qt::black);
    m_view->show();
    if (!QTest::qWaitForWindowExposed(m_view.get()))
        return nullptr;
    return m_view->rootObject();
}

QQuickItem *TestOnClickMenu::find(const QString &name) const
{
    return findItemBelow(m_view->contentItem(), name);
}

void TestOnClickMenu::pillSlidesBetweenRowsAndFadesInPlace()
{
    QQuickItem *root = show(R"(Item {
        width: 300; height: 200
        OnClickMenu {
            objectName: "menu"
            x: 40; y: 40
            inset: 3
            tabs: [
                OnClickMenuTab { label: "Server Settings"; iconPath: "assets/icons/settings.svg" },
                OnClickMenuTab { label: "Copy"; iconPath: "assets/icons/copy.svg" },
                OnClickMenuTab { label: "Leave Server"; iconPath: "assets/icons/leave.svg" }
            ]
        }
    })");
    QVERIFY(root);
    QQuickItem *menu = find("menu");
    QQuickItem *pill = find("pill");
    const qreal edge = menu->property("edge").toReal();
    QCOMPARE(edge, 4.0);  // the outline and the inset
    QCOMPARE(pill->opacity(), 0.0);
    // The pill already stands at the first row before anything is hovered, just invisible.
    QCOMPARE(pill->y(), edge);

    QTest::mouseMove(m_view.get(), centreOf(find("menuRow0")));
    QTRY_COMPARE(pill->opacity(), 1.0);
    QTRY_COMPARE(pill->y(), edge);
    QCOMPARE(pill->height(), 22.0);
    QTRY_COMPARE(find("menuRow0")->property("textColour").value<QColor>(), QColor(Qt::white));
    QCOMPARE(m_view->cursor().shape(), Qt::PointingHandCursor);

    QTest::mouseMove(m_view.get(), centreOf(find("menuRow2")));
    // Two rows of 22 lie above the third, so the pill ends at 4 + 44 = 48.
    QTRY_COMPARE(pill->y(), edge + 44);
    // No retry here: the pill has to stay fully visible while it slides, not fade out and in
    // again.
    QCOMPARE(pill->opacity(), 1.0);
    QTRY_COMPARE(find("menuRow0")->property("textColour").value<QColor>(), kSecondary);
    QTRY_COMPARE(find("menuRow2")->property("textColour").value<QColor>(), QColor(Qt::white));

    // Leaving the panel fades the pill out over the row it stood behind.
    QTest::mouseMove(m_view.get(), QPoint(5, 5));
    QTRY_COMPARE(pill->opacity(), 0.0);
    QCOMPARE(pill->y(), edge + 44);
    // The last index is kept after the pointer leaves, in line with the pill holding its place
    // while it fades.
    QCOMPARE(menu->property("menuState").value<QObject *>()->property("lastHoveredIndex").toInt(), 2);
}

void TestOnClickMenu::rowColoursAndTaps_data()
{
    // QML properties for a single tab, pasted into the scene by the test.
    QTest::addColumn<QByteArray>("row");
    QTest::addColumn<bool>("pillShows");
    QTest::addColumn<QColor>("hoveredText");
    QTest::addColumn<QColor>("pillColour");

    QTest::newRow("enabled") << QByteArray("label: \"Make Default Tab\"")
                             << true << QColor(Qt::white) << kDefaultPill;
    // The pill colour given for the disabled rows is a filler: it is compared only where the pill
    // shows.
    QTest::newRow("disabled") << QByteArray("label: \"Make Default Tab\"; enabled: false")
                              << false << kSecondary << kDefaultPill;
    QTest::newRow("disabled with its own colours")
        << QByteArray("label: \"Current Default Tab\"; iconPath: \"assets/icons/checkmark.svg\"; "
                      "iconColour: \"#146919\"; textColour: \"#53535D\"; enabled: false")
        << false << QColor::fromRgba(0xFF53535D) << kDefaultPill;
    // A row's own text colour also holds under the pointer, so this one does not turn white.
    QTest::newRow("destructive") << QByteArray("label: \"Delete Server\"; textColour: \"#C66161\"; hoverColour: \"#422424\"")
                                 << true << QColor::fromRgba(0xFFC66161) << QColor::fromRgba(0xFF422424);
}

void TestOnClickMenu::rowColoursAndTaps()
{
    QFETCH(QByteArray, row);
    QFETCH(bool, pillShows);
    QFETCH(QColor, hoveredText);
    QFETCH(QColor, pillColour);

    // The data row is spliced into the tab's braces, so it must not end in a semicolon; the text
    // after it adds one before onTap.
    QQuickItem *root = show(R"(Item {
        width: 300; height: 120
        property int taps: 0
        OnClickMenu {
            x: 40; y: 40
            inset: 3
            tabs: [ OnClickMenuTab { )" + row + R"(; onTap: taps++ } ]
        }
    })");
    QVERIFY(root);
    QQuickItem *menuRow = find("menuRow0");
    QQuickItem *pill = find("pill");
    // Read before the pointer moves, to compare with the hovered colour at the end.
    const QColor restingText = menuRow->property("textColour").value<QColor>();
    QTest::mouseMove(m_view.get(), centreOf(menuRow));
    if (pillShows) {
        QTRY_COMPARE(pill->opacity(), 1.0);
        QTRY_COMPARE(find("pillFace")->property("color").value<QColor>(), pillColour);
        QCOMPARE(m_view->cursor().shape(), Qt::PointingHandCursor);
    } else {
        QCOMPARE(m_view->cursor().shape(), Qt::ArrowCursor);
    }
    QTRY_COMPARE(menuRow->property("textColour").value<QColor>(), hoveredText);
    QTest::mouseClick(m_view.get(), Qt::LeftButton, {}, centreOf(menuRow));
    // Expected for the disabled rows too: enabled set to false takes away the highlight and the
    // hand cursor, but the tap is still reported.
    QCOMPARE(root->property("taps").toInt(), 1);
    if (!pillShows) {
        // Nothing ever lit up: the pill stayed hidden and the text kept its colour throughout.
        QCOMPARE(pill->opacity(), 0.0);
        QCOMPARE(restingText, hoveredText);
    }
}

void TestOnClickMenu::rowsShareTheWidestWidth()
{
    QQuickItem *root = show(R"(Item {
        width: 300; height: 120
        OnClickMenu {
            objectName: "menu"
            inset: 3
            tabs: [
                OnClickMenuTab { label: "A" },
                OnClickMenuTab { label: "Much longer label"; iconPath: "assets/icons/copy.svg" }
            ]
        }
    })");
    QVERIFY(root);
    QQuickItem *first = find("menuRow0");
    QQuickItem *second = find("menuRow1");
    QQuickItem *menu = find("menu");
    QCOMPARE(first->width(), second->width());
    // The layout rounds the column's width to whole pixels.
    QVERIFY(qAbs(second->width() - second->implicitWidth()) < 1);
    // Shows that the short row was really stretched, and that the widths are not equal by chance.
    QVERIFY(first->implicitWidth() < second->implicitWidth());
    // Adds the edge of 4 on both sides; the height below is likewise 44 + 8 = 52.
    QCOMPARE(menu->width(), second->width() + 2 * 4);
    QCOMPARE(menu->height(), 2 * 22.0 + 2 * 4);
    QCOMPARE(second->y() - first->y(), 22.0);

    // A row's label starts at its inner edge, 20 further with an icon before it.
    const qreal plain = first->findChild<QQuickItem *>("label")->mapToItem(first, QPointF()).x();
    const qreal withIcon = second->findChild<QQuickItem *>("label")->mapToItem(second, QPointF()).x();
    QCOMPARE(plain, 10.0);
    QCOMPARE(withIcon, 30.0);
}

void TestOnClickMenu::childVariantHoldsItsView()
{
    QQuickItem *root = show(R"(Item {
        width: 300; height: 120
        OnClickMenu {
            objectName: "menu"
            Rectangle { objectName: "picker"; width: 50; height: 20; color: "red" }
        }
    })");
    QVERIFY(root);
    QQuickItem *menu = find("menu");
    QQuickItem *picker = find("picker");
    // Without an inset set, the edge is 11 on each side: 50 + 22 = 72 wide and 20 + 22 = 42 high.
    QCOMPARE(menu->width(), 50.0 + 2 * 11);
    QCOMPARE(menu->height(), 20.0 + 2 * 11);
    QCOMPARE(picker->mapToItem(menu, QPointF()), QPointF(11, 11));
    QVERIFY(picker->isVisible());
    // The pill item exists in this variant as well, but with no rows to mark it has to stay
    // hidden.
    QVERIFY(!find("pill")->isVisible());
}

// Supplies main() with an application object; the include after it brings in the meta-object code
// that a Q_OBJECT class in a .cpp file needs.
QTEST_MAIN(TestOnClickMenu)
#include "tst_on_click_menu.moc"
