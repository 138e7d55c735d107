/*
 * Draws a LeftSidebar in a real window over a model the test fills itself, then checks geometry,
 * visibility and taps. init() makes an empty model with the role names the scene reads,
 * addServer() appends rows to it, and show() builds the scene and hands it the model. From there a
 * test steers the sidebar through the root's `factor`, `loading` and `selectedId` properties,
 * finds items by object name, and reads clicks back from `tapped`. Servers can be added before or
 * after show(), since the scene holds the model object itself.
 */
#include <QColor>
#include <QQuickItem>
#include <QQuickView>
#include <QStandardItemModel>
#include <QTest>
#include <QtQml/qqmlextensionplugin.h>

#include <cmath>
#include <memory>

#include "shared/services/app_services.h"
#include "support/qml_view.h"
#include "support/visual_tree.h"

// A statically linked plugin has to be named in the program, or the linker may drop it and the QML
// types in kSidebar would not resolve.
Q_IMPORT_QML_PLUGIN(CorvalenPlugin)

namespace {

// Starts one past Qt::UserRole to keep clear of Qt's own roles; init() maps the values to the
// names read in QML.
enum Role { ServerIdRole = Qt::UserRole + 1, ServerNameRole, BannerUrlRole, AccentColourRole, AccentColourHexRole, NewCountsRole };

// The sidebar at a zoom, drawing a server list with the selected server found by its id.
const char *const kSidebar = R"(WindowContentScaleScope {
    id: scope
    width: 400; height: 700
    factor: 1
    property var servers: null
    property string selectedId
    property bool loading: true
    property alias selected: selected
    property alias sidebar: sidebar
    property string tapped
    SelectedServer { id: selected; model: scope.servers; serverId: scope.selectedId }
    LeftSidebar {
        id: sidebar
        objectName: "sidebar"
        height: parent.height
        serversLoading: scope.loading
        servers: scope.servers
        selectedServerId: scope.selectedId
        selectedIndex: selected.index
        selectedAccentColour: selected.accentColour
        onServerTapped: (serverId) => scope.tapped = serverId
    }
})";

// The items at or below `item` whose object name starts with `prefix`.
QList<QQuickItem *> itemsNamedBelow(QQuickItem *item, const QString &prefix)
{
    // Depth first, with `item` ahead of its children. It walks childItems(), the visual tree,
    // because items made by a view are placed there and need not be QObject children of what they
    // are drawn in.
    QList<QQuickItem *> found;
    if (item->objectName().startsWith(prefix))
        found.append(item);
    for (QQuickItem *child : item->childItems())
        found.append(itemsNamedBelow(child, prefix));
    return found;
}

}  // namespace

// The left sidebar in a real window: its width at each zoom, the loading and empty states,
// the banners and the selection indicator, and the user tab's place.
class TestLeftSidebar : public QObject
{
    Q_OBJECT
private slots:
    void init();
    // Drops the scene after each test and data row, so it is gone before init() replaces the model
    // it reads.
    void cleanup() { m_view.reset(); }
    void widthFollowsZoom_data();
    void widthFollowsZoom();
    void shimmerThenEmptyMessage();
    void indicatorFollowsTheSelectedServer();
    void tenThousandServersBuildOnlyTheBannersInSight();

private:
    QQuickItem *show();
    QQuickItem *find(const QString &name) const { return findItemBelow(m_view->contentItem(), name); }
    void addServer(const QString &id, const QString &name, const QColor &accent);

    AppServices m_services;
    std::unique_ptr<QQuickView> m_view;
    // Owned here: the scene gets a plain pointer in show(), so the model has to stay alive as long
    // as m_view does.
    std::unique_ptr<QStandardItemModel> m_servers;
};

void TestLeftSidebar::init()
{
    m_servers = std::make_unique<QStandardItemModel>();
    m_servers->setItemRoleNames({{ServerIdRole, "serverId"}, {ServerNameRole, "serverName"}, {BannerUrlRole, "bannerUrl"},
                                 {AccentColourRole, "accentColour"}, {AccentColourHexRole, "accentColourHex"},
                                 {NewCountsRole, "newCounts"}});
}

// Returns null when the QML fails to build or the window is not exposed in time, so callers check
// the root first. The scene comes up with `loading` true, whatever rows the model holds, until the
// test clears it.
QQuickItem *TestLeftSidebar::show()
{
    m_view = createQmlView(kSidebar);
    if (!m_view)
        return nullptr;
    m_view->rootObject()->setProperty("servers", QVariant::fromValue<QObject *>(m_servers.get()));
    m_view->setColor(Qt::black);
    m_view->show();
    return QTest::qWaitForWindowExposed(m_view.get()) ? m_view->rootObject() : nullptr;
}

// A row's number comes from the order of calls: the third server added is row 2 and is found as
// `serverBanner2`. The accent goes in twice, as a colour and as text, so 0xFFAA0000 is also stored
// as "#aa0000". The banner URL role stays unset. appendRow() takes ownership of the item.
void TestLeftSidebar::addServer(const QString &id, const QString &name, const QColor &accent)
{
    auto *item = new QStandardItem;
    item->setData(id, ServerIdRole);
    item->setData(name, ServerNameRole);
    item->setData(accent, AccentColourRole);
    item->setData(accent.name(), AccentColourHexRole);
    item->setData(QVariant::fromValue(QList<int>{1, 0, 0}), NewCountsRole);
    m_servers->appendRow(item);
}

void TestLeftSidebar::widthFollowsZoom_data()
{
    QTest::addColumn<double>("zoom");
    QTest::addColumn<double>("width");
    QTest::newRow("1") << 1.0 << 240.0;
    QTest::newRow("1.25") << 1.25 << 240.0;
    // The narrower sidebar expects banners of (200 - 21) / 2.25 = 79.56 high, against (240 - 21) /
    // 2.25 = 97.33 for the two rows above.
    QTest::newRow("1.5") << 1.5 << 200.0;
}

void TestLeftSidebar::widthFollowsZoom()
{
    QFETCH(double, zoom);
    QFETCH(double, width);
    QQuickItem *root = show();
    QVERIFY(root);
    // Set on a window already shown, and compared without a wait: the new width has to come from
    // the bindings at once.
    root->setProperty("factor", zoom);
    QQuickItem *sidebar = find("sidebar");
    QCOMPARE(sidebar->width(), width);
    // Banners fill the width inside the padding and the right border, at 2.25 : 1.
    QCOMPARE(sidebar->property("bannerHeight").toReal(), (width - 1 - 20) / 2.25);
    // The slot keeps its 55 pixels at each zoom tested and ends exactly at the sidebar's bottom
    // edge.
    QQuickItem *slot = find("userTabSlot");
    QCOMPARE(slot->height(), 55.0);
    QCOMPARE(slot->y() + slot->height(), sidebar->height());
}

void TestLeftSidebar::shimmerThenEmptyMessage()
{
    QQuickItem *root = show();
    QVERIFY(root);
    QQuickItem *shimmer = find("serversShimmer");
    const qreal h = find("sidebar")->property("bannerHeight").toReal();
    // `item` is set while loading and null afterwards, so the later check shows that the shimmer
    // was let go of and not merely hidden.
    QVERIFY(shimmer->property("item").value<QQuickItem *>());
    QCOMPARE(shimmer->position(), QPointF(10, 10));
    QCOMPARE(shimmer->size(), QSizeF(240 - 1 - 20, h));
    QVERIFY(!find("noServers")->isVisible());
    QVERIFY(!find("serverList")->isVisible());

    root->setProperty("loading", false);
    QVERIFY(!shimmer->property("item").value<QQuickItem *>());
    QVERIFY(find("noServers")->isVisible());
    QCOMPARE(find("emptyStateText")->property("text").toString(), QStringLiteral("You are not in any servers."));
    QVERIFY(!find("serverList")->isVisible());

    // Appended to the model the scene already holds, with `loading` still false: the message has
    // to give way to the list on the row insertion alone.
    addServer(QStringLiteral("s1"), QStringLiteral("First"), QColor(Qt::red));
    QVERIFY(!find("noServers")->isVisible());
    QVERIFY(find("serverList")->isVisible());
}

void TestLeftSidebar::indicatorFollowsTheSelectedServer()
{
    addServer(QStringLiteral("s1"), QStringLiteral("First"), QColor::fromRgba(0xFFAA0000));
    addServer(QStringLiteral("s2"), QStringLiteral("Second"), QColor::fromRgba(0xFF00AA00));
    addServer(QStringLiteral("s3"), QStringLiteral("Third"), QColor::fromRgba(0xFF0000AA));
    QQuickItem *root = show();
    QVERIFY(root);
    root->setProperty("loading", false);
    QQuickItem *indicator = find("selectionIndicator");
    const qreal h = find("sidebar")->property("bannerHeight").toReal();
    QCOMPARE(indicator->opacity(), 0.0);

    QQuickItem *third = find("serverBanner2");
    QVERIFY(third);
    // Rows are a banner plus a gap of 10, after a top padding of 10. With h = 97.33 the third
    // banner starts at 10 + 2 * 107.33 = 224.67.
    QCOMPARE(third->mapToItem(find("serverList"), QPointF()), QPointF(10, 10 + 2 * (h + 10)));
    QTest::mouseClick(m_view.get(), Qt::LeftButton, {}, third->mapToScene(QPointF(20, 20)).toPoint());
    QCOMPARE(root->property("tapped").toString(), QStringLiteral("s3"));

    // A tap only reports the id, and the scene's handler stores it in `tapped`. The selection
    // stays empty until it is set here.
    root->setProperty("selectedId", QStringLiteral("s3"));
    const qreal top = 10 + 2 * (h + 10) + 0.3 * h;
    // The indicator stands 0.3 of a banner below the banner's top and is 0.4 of it high, which
    // centres it: here y = 224.67 + 29.2 = 253.87. It gets there over time, hence the retry and
    // the half-pixel tolerance.
    QTRY_VERIFY(qAbs(indicator->y() - top) <= 0.5);
    QTRY_COMPARE(indicator->opacity(), 1.0);
    QCOMPARE(indicator->height(), 0.4 * h);
    QCOMPARE(indicator->x(), 0.0);
    QCOMPARE(find("indicatorFace")->property("color").value<QColor>(), QColor::fromRgba(0xFF0000AA));
    QVERIFY(third->property("isSelected").toBool());

    // Deselected: it fades out, in the panel colour, on its way back to the top.
    root->setProperty("selectedId", QString());
    QTRY_COMPARE(indicator->opacity(), 0.0);
    QCOMPARE(find("indicatorFace")->property("color").value<QColor>(), QColor::fromRgba(0xFF131315));
    QVERIFY(!third->property("isSelected").toBool());
}

void TestLeftSidebar::tenThousandServersBuildOnlyTheBannersInSight()
{
    constexpr int servers = 10000;
    for (int i = 0; i < servers; ++i)
        addServer(QStringLiteral("s%1").arg(i), QStringLiteral("Server %1").arg(i), QColor(Qt::darkGreen));
    QQuickItem *root = show();
    QVERIFY(root);
    root->setProperty("loading", false);
    QQuickItem *sidebar = find("sidebar");
    QCOMPARE(sidebar->property("serverCount").toInt(), servers);
    const qreal h = sidebar->property("bannerHeight").toReal();
    // Counted afresh on each call, since the list makes and drops banners as it scrolls. For a
    // list 645 high the bound below is 645 / 107.33 = 6.01, rounded up to 7, so 3 * 7 + 4 = 25
    // banners out of 10000.
    const auto banners = [this] { return itemsNamedBelow(m_view->contentItem(), QStringLiteral("serverBanner")); };
    // The sidebar is 645 high: some seven banners in sight, as many again kept around them.
    const int bound = 3 * int(std::ceil(find("serverList")->height() / (h + 10))) + 4;
    QTRY_VERIFY(!banners().isEmpty());
    QVERIFY2(banners().size() <= bound, qPrintable(QString::number(banners().size())));

    // Scrolled to the end, the last server is there to tap, and the banners left behind are let go of.
    QQuickItem *list = find("serverList");
    // The furthest scroll position: the content's height less one list height.
    list->setProperty("contentY", list->property("contentHeight").toReal() - list->height());
    QTRY_VERIFY(find(QStringLiteral("serverBanner%1").arg(servers - 1)));
    QQuickItem *last = find(QStringLiteral("serverBanner%1").arg(servers - 1));
    // Wholly in sight, whatever the list's estimate of its far rows.
    QVERIFY(last->mapToItem(list, QPointF()).y() >= 0 && last->mapToItem(list, QPointF(0, h)).y() <= list->height());
    QTest::mouseClick(m_view.get(), Qt::LeftButton, {}, last->mapToScene(QPointF(20, 20)).toPoint());
    QCOMPARE(root->property("tapped").toString(), QStringLiteral("s%1").arg(servers - 1));
    QVERIFY2(banners().size() <= bound, qPrintable(QString::number(banners().size())));

    // The indicator stands by a server far down the list.
    root->setProperty("selectedId", QStringLiteral("s%1").arg(servers - 1));
    // Compared in the list's content, where both stand a million pixels down.
    QQuickItem *indicator = find("selectionIndicator");
    // The banner's y is relative to its parent, so the parent's y is added to get its place in the
    // content.
    QTRY_VERIFY(qAbs(indicator->y() - (last->parentItem()->y() + last->y()) - 0.3 * h) <= 0.5);
}

// The class is declared in a source file, so its moc output has to be included after it, or its
// meta-object would be missing at link time.
QTEST_MAIN(TestLeftSidebar)
#include "tst_left_sidebar.moc"
