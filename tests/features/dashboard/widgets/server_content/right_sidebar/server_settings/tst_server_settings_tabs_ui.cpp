#include <QQuickItem>
#include <QQuickView>
#include <QSignalSpy>
#include <QTest>
#include <QtQml/qqmlextensionplugin.h>

#include <memory>

#include "features/dashboard/widgets/central_menu/central_menu_state.h"
#include "features/dashboard/widgets/server_content/right_sidebar/members_tab/member_card_state.h"
#include "features/dashboard/widgets/server_content/right_sidebar/members_tab/server_settings_members_tab_content_state.h"
#include "members_tab_host.h"
#include "shared/services/early_key_dispatcher.h"
#include "support/shown_qml_view.h"
#include "support/visual_tree.h"

Q_IMPORT_QML_PLUGIN(CorvalenPlugin)

namespace {

// The two tabs in a central menu as the dialog shows them, over the overlay host.
const char *const kScene = R"(Item {
    id: root
    width: 1100; height: 760
    property SelectedServerState server: null
    property string shot
    Loader {
        objectName: "menuLoader"
        active: root.server !== null
        y: 20
        sourceComponent: CentralMenu {
            objectName: "settingsMenu"
            title: "Server Settings"
            fixedHeight: true
            screenHeight: 760
            tabs: [
                CentralMenuTab {
                    label: "Members"
                    iconPath: "assets/icons/members.svg"
                    iconSize: 14
                    content: Component { ServerSettingsMembersTabContent { server: root.server } }
                },
                CentralMenuTab {
                    label: "Bans"
                    iconPath: "assets/icons/bans.svg"
                    iconSize: 14
                    content: Component { ServerSettingsBansTabContent { server: root.server } }
                }
            ]
        }
    }
    OverlayHost {
        id: overlays
        anchors.fill: parent
        Component.onCompleted: AppFrame.overlayHost = overlays
    }
})";

} // namespace

// The Members and Bans tabs drawn in a central menu against the local service: the skeleton,
// the cards and their menus (placement, Escape), the own card, the copy bubble.
class TestServerSettingsTabsUi : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();

    void membersTabShowsTheSortedCards();
    void optionsNearTheRightEdgeOpenLeftAndEscapeClosesOnlyTheMenu();
    void ownCardHasNoMenu();
    void banMenuRightEdgeIsAtThePointer();

private:
    QQuickItem *find(const QString &name) const { return findItemBelow(m_view->contentItem(), name); }
    QList<QQuickItem *> findAll(QQuickItem *under, const QString &name) const;
    void press(QQuickItem *item, QPointF at, Qt::MouseButton button = Qt::LeftButton);
    void screenshot(const QString &name);

    ServiceFixture m_fixture;
    SettingsCast m_cast;
    std::unique_ptr<SelectedServerHost> m_host;
    std::unique_ptr<QQuickView> m_view;
};

void TestServerSettingsTabsUi::initTestCase()
{
    m_fixture.start();
    m_cast.add(m_fixture.service());
}

void TestServerSettingsTabsUi::init()
{
    m_cast.reset(m_fixture.service());
    m_fixture.signIn(SettingsCast::email("cora"), QStringLiteral("correct horse"));
    m_host = std::make_unique<SelectedServerHost>(m_cast.serverId, m_cast.cora, m_cast.cora);
    m_view = showQmlView(kScene);
    QVERIFY(m_view);
    // As start-up does for the main window.
    EarlyKeyDispatcher::instance().install(m_view.get());
    m_view->rootObject()->setProperty("server", QVariant::fromValue(&m_host->state));
    QTRY_VERIFY(find(QStringLiteral("membersTab")));
    auto *tab = find(QStringLiteral("membersTab"))->property("tabState").value<ServerSettingsMembersTabContentState *>();
    QVERIFY(tab);
    QTRY_VERIFY(!tab->loading());
    QTRY_COMPARE(findAll(m_view->contentItem(), QStringLiteral("memberCard")).size(), 4);
}

void TestServerSettingsTabsUi::cleanup()
{
    EarlyKeyDispatcher::instance().install(nullptr);
    m_view.reset();
    m_host.reset();
}

QList<QQuickItem *> TestServerSettingsTabsUi::findAll(QQuickItem *under, const QString &name) const
{
    QList<QQuickItem *> found;
    if (under->objectName() == name && under->isVisible())
        found.append(under);
    for (QQuickItem *child : under->childItems())
        found += findAll(child, name);
    return found;
}

void TestServerSettingsTabsUi::press(QQuickItem *item, QPointF at, Qt::MouseButton button)
{
    QVERIFY(item);
    const QPoint point = item->mapToScene(at).toPoint();
    QTest::mousePress(m_view.get(), button, Qt::NoModifier, point);
    QTest::mouseRelease(m_view.get(), button, Qt::NoModifier, point);
}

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
    std::sort(cards.begin(), cards.end(), [](QQuickItem *a, QQuickItem *b) { return a->y() < b->y(); });
    for (QQuickItem *card : cards)
        names.append(card->property("username").toString());
    QCOMPARE(names, (QStringList{"cora", "ada", "cyd", "bob"}));
    // The crown only on the creator's card, the admin badge on the three admins.
    QCOMPARE(findAll(cards[0], QStringLiteral("creatorCrown")).size(), 1);
    QCOMPARE(findAll(cards[1], QStringLiteral("creatorCrown")).size(), 0);
    QCOMPARE(findAll(cards[2], QStringLiteral("adminBadge")).size(), 1);
    QCOMPARE(findAll(cards[3], QStringLiteral("adminBadge")).size(), 0);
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
    QVERIFY2(qAbs(menuRect.right() - pointer.x()) < 1.5, qPrintable(QStringLiteral("%1 %2").arg(menuRect.right()).arg(pointer.x())));
    QVERIFY(menuRect.right() <= bob->mapToScene(QPointF(bob->width(), 0)).x());
    QCOMPARE(findItemBelow(menu, QStringLiteral("menuRow0"))->findChild<QObject *>(QStringLiteral("label"))->property("text").toString(),
             QStringLiteral("Promote"));
    screenshot(QStringLiteral("member-menu"));

    QTest::keyClick(m_view.get(), Qt::Key_Escape);
    QTRY_VERIFY(!find(QStringLiteral("cardOptionsMenu")));
    QVERIFY(find(QStringLiteral("settingsMenu")));
}

void TestServerSettingsTabsUi::ownCardHasNoMenu()
{
    QList<QQuickItem *> cards = findAll(m_view->contentItem(), QStringLiteral("memberCard"));
    QQuickItem *own = *std::find_if(cards.begin(), cards.end(), [](QQuickItem *c) { return c->property("username") == "cora"; });
    QCOMPARE(findAll(own, QStringLiteral("youChip")).size(), 1);
    QCOMPARE(findAll(own, QStringLiteral("optionsIcon")).size(), 0);
    press(own, QPointF(own->width() / 2, own->height() / 2), Qt::RightButton);
    // A right click on another card in the same place opens that one's menu, so the first did nothing.
    QQuickItem *other = *std::find_if(cards.begin(), cards.end(), [](QQuickItem *c) { return c->property("username") == "ada"; });
    press(other, QPointF(other->width() / 2, other->height() / 2), Qt::RightButton);
    QTRY_VERIFY(find(QStringLiteral("cardOptionsMenu")));
    QCOMPARE(findAll(m_view->contentItem(), QStringLiteral("cardOptionsMenu")).size(), 1);
    QCOMPARE(findItemBelow(find(QStringLiteral("cardOptionsMenu")), QStringLiteral("menuRow0"))
                 ->findChild<QObject *>(QStringLiteral("label"))->property("text").toString(),
             QStringLiteral("Demote"));
}

void TestServerSettingsTabsUi::banMenuRightEdgeIsAtThePointer()
{
    auto *menuState = qobject_cast<CentralMenuState *>(find(QStringLiteral("settingsMenu")));
    QVERIFY(menuState);
    menuState->selectTab(1);
    QTRY_COMPARE(findAll(m_view->contentItem(), QStringLiteral("bannedUserCard")).size(), 1);
    QQuickItem *card = findAll(m_view->contentItem(), QStringLiteral("bannedUserCard")).first();
    QTRY_VERIFY(card->isVisible() && card->width() > 0);
    QCOMPARE(find(QStringLiteral("bansLabel"))->property("text").toString(), QStringLiteral("Banned Users — 1"));
    QVERIFY(findItemBelow(card, QStringLiteral("bannedDate"))->property("text").toString().startsWith(QStringLiteral("Banned since ")));
    const QPointF at = card->mapFromScene(QPointF(300, card->mapToScene(QPointF(0, 20)).y()));
    QVERIFY(at.x() > 0);
    press(card, at, Qt::RightButton);
    QTRY_VERIFY(find(QStringLiteral("cardOptionsMenu")));
    QQuickItem *menu = find(QStringLiteral("cardOptionsMenu"));
    QCOMPARE(menu->mapToScene(QPointF(menu->width(), 0)).x(), 300.0);
    screenshot(QStringLiteral("ban-menu"));
}

QTEST_MAIN(TestServerSettingsTabsUi)
#include "tst_server_settings_tabs_ui.moc"
