/*
 * Drives the media navigation bar with real mouse clicks in a live server frame, and checks both
 * the QML properties and the requests the local service logged. The service is started and signed
 * in to once, while each test gets its own view, so the tab index and highlight start afresh. Held
 * answers let a test look at the bar while a request is still under way. Items are found by object
 * name below the view's content item, so renaming one in QML breaks these tests.
 */
#include <QQuickItem>
#include <QQuickView>
#include <QSignalSpy>
#include <QTest>
#include <QUuid>
#include <QtQml/qqmlextensionplugin.h>

#include <memory>

#include "features/dashboard/screens/dashboard_screen_state.h"
#include "features/dashboard/utils/new_media/new_media_tracker.h"
#include "support/scene_points.h"
#include "support/server_frame_scene.h"
#include "support/service_fixture.h"
#include "support/visual_tree.h"

// The QML module is linked in statically, so its plugin has to be named here for the engine to
// find its types.
Q_IMPORT_QML_PLUGIN(CorvalenPlugin)

// The media navigation bar in the server frame against the local service: one refresh at a
// time with the icon's turns, the highlight following clicks and the dashboard, and the right
// click that only reports.
class TestServerMediaNavigationBar : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();

    void secondRefreshPressIsIgnored();
    void tabClickMovesTheHighlightBeforeTheAnswer();
    void clickOnTheSelectedTabStillReports();
    void rightClickOnlyReports();
    void uploadOfAnotherKindMovesTheHighlight();

private:
    // Dereferences m_view, so this and the finders below are valid only between init() and
    // cleanup().
    DashboardScreenState *dashboard() const { return serverFrameDashboard(*m_view); }
    QQuickItem *find(const QString &name) const { return findItemBelow(m_view->contentItem(), name); }
    QQuickItem *selector() const { return find(QStringLiteral("tabSelector")); }
    QQuickItem *highlight() const { return find(QStringLiteral("highlight")); }
    void click(QQuickItem *item, Qt::MouseButton button = Qt::LeftButton);
    QString dashboardPath() const { return QStringLiteral("/secure/servers/") + m_serverId + QStringLiteral("/dashboard"); }

    ServiceFixture m_fixture;
    std::unique_ptr<QQuickView> m_view;
    QString m_serverId;
};

void TestServerMediaNavigationBar::initTestCase()
{
    m_fixture.start();
    m_serverId = m_fixture.signInOwnerOf(QStringLiteral("Alder Hall"));
}

void TestServerMediaNavigationBar::init()
{
    // Order matters: faults left by the previous test go before the frame loads, and the log is
    // emptied after it is shown. The counts in the tests therefore leave out what opening the
    // frame has already sent.
    m_fixture.service().faults().clear();
    m_view = showServerFrame(m_serverId);
    QVERIFY(m_view);
    m_fixture.service().requestLog().clear();
}

void TestServerMediaNavigationBar::cleanup()
{
    // Answers a test left held, for instance after failing midway, are let go first. The tracker
    // is flushed while the view still exists, because dashboard() reaches it through the view.
    m_fixture.service().releaseHeldAnswers();
    if (m_view)
        awaitTask(dashboard()->newMediaTracker().flush());
    m_view.reset();
}

// A missing item fails the test here, but QVERIFY returns from this helper only and the calling
// test runs on.
void TestServerMediaNavigationBar::click(QQuickItem *item, Qt::MouseButton button)
{
    QVERIFY(item);
    const QPoint centre = centreOf(item);
    QTest::mouseClick(m_view.get(), button, Qt::NoModifier, centre);
}

void TestServerMediaNavigationBar::secondRefreshPressIsIgnored()
{
    QQuickItem *bar = find(QStringLiteral("navigationBar"));
    auto *spin = bar->findChild<QObject *>(QStringLiteral("refreshSpin"));
    QVERIFY(spin);
    // The animation is known only as a QObject, so the signal is connected by its text signature.
    QSignalSpy turns(spin, SIGNAL(completed()));
    // Held until the icon has turned twice: the second press comes while the first runs.
    m_fixture.service().faults().hold(dashboardPath());

    click(find(QStringLiteral("refreshButton")));
    QVERIFY(bar->property("refreshing").toBool());
    click(find(QStringLiteral("refreshButton")));
    // Two full turns prove that the icon keeps spinning for as long as the answer is out. They can
    // outlast the default five seconds of QTRY_VERIFY, hence the longer limit.
    QTRY_VERIFY_WITH_TIMEOUT(turns.size() >= 2, 20000);
    QVERIFY(bar->property("refreshing").toBool());
    QCOMPARE(m_fixture.service().heldAnswers(), 1);
    QCOMPARE(m_fixture.service().requestLog().count("GET", dashboardPath()), 1);

    // The turn in progress when the refresh ends finishes, and the icon rests upright.
    m_fixture.service().releaseHeldAnswers();
    QTRY_VERIFY(!bar->property("refreshing").toBool());
    // Read once refreshing is false, so only the turn then in progress may still add to it: with 3
    // turns here, 4 is the most allowed at rest.
    const qsizetype turnsWhenDone = turns.size();
    QTRY_VERIFY(spin->property("status").toInt() == 0 && spin->property("value").toReal() == 0.0);
    QVERIFY(turns.size() <= turnsWhenDone + 1);
    QCOMPARE(find(QStringLiteral("refreshButton"))->findChild<QQuickItem *>(QStringLiteral("icon"))->rotation(), 0.0);
    QCOMPARE(m_fixture.service().requestLog().count("GET", dashboardPath()), 1);
}

void TestServerMediaNavigationBar::tabClickMovesTheHighlightBeforeTheAnswer()
{
    // With the answer held, any movement of the highlight must come from the click itself.
    m_fixture.service().faults().hold(dashboardPath());
    const qreal segment = selector()->property("segmentWidth").toReal();
    QCOMPARE(highlight()->x(), 0.0);

    click(find(QStringLiteral("mediaTab1")));
    QCOMPARE(selector()->property("currentIndex").toInt(), 1);
    // Any position past 0 will do here, as the highlight may still be on its way. The exact
    // resting place is compared after the release.
    QTRY_VERIFY(highlight()->x() > 0);
    QTRY_COMPARE(m_fixture.service().heldAnswers(), 1);
    const QList<LoggedRequest> sent = m_fixture.service().requestLog().matching("GET", dashboardPath());
    QCOMPARE(sent.size(), 1);
    QVERIFY2(sent.first().target.endsWith("?tab=server-image"), sent.first().target.constData());

    m_fixture.service().releaseHeldAnswers();
    QTRY_VERIFY(!dashboard()->selectedServer()->mediaLoading());
    QCOMPARE(dashboard()->selectedServer()->tabIndex(), 1);
    QTRY_COMPARE(highlight()->x(), segment);
    QCOMPARE(find(QStringLiteral("mediaTab1"))->findChild<QQuickItem *>(QStringLiteral("label"))->property("color").value<QColor>(),
             QColor(Qt::white));
}

void TestServerMediaNavigationBar::clickOnTheSelectedTabStillReports()
{
    // Tab 0 is selected from the start, so the signal has to be emitted even though neither the
    // index nor the highlight changes.
    QSignalSpy selected(find(QStringLiteral("navigationBar")), SIGNAL(tabSelected(int)));
    click(find(QStringLiteral("mediaTab0")));
    QCOMPARE(selected.size(), 1);
    QCOMPARE(selected.first().first().toInt(), 0);
    QCOMPARE(selector()->property("currentIndex").toInt(), 0);
    QCOMPARE(highlight()->x(), 0.0);
}

void TestServerMediaNavigationBar::rightClickOnlyReports()
{
    QSignalSpy menu(m_view->rootObject()->property("frame").value<QObject *>(), SIGNAL(tabContextMenuRequested(int,QPointF)));
    QQuickItem *audio = find(QStringLiteral("mediaTab2"));
    click(audio, Qt::RightButton);
    QCOMPARE(menu.size(), 1);
    QCOMPARE(menu.first().at(0).toInt(), 2);
    const QPointF centre = audio->mapToGlobal(QPointF(audio->width() / 2, audio->height() / 2));
    // The click goes to whole pixels while the item's centre may be fractional, so a distance
    // below 2 is accepted instead of equality.
    QVERIFY((menu.first().at(1).toPointF() - centre).manhattanLength() < 2);
    QCOMPARE(selector()->property("currentIndex").toInt(), 0);
    QCOMPARE(dashboard()->selectedServer()->tabIndex(), 0);
    QCOMPARE(m_fixture.service().requestLog().count("GET", dashboardPath()), 0);
}

void TestServerMediaNavigationBar::uploadOfAnotherKindMovesTheHighlight()
{
    const qreal segment = selector()->property("segmentWidth").toReal();
    // The call goes straight to the dashboard, without a click, so the bar has to follow the
    // dashboard's state. Audio is index 2, which puts the highlight at two segment widths: 240 if
    // a segment were 120 wide.
    dashboard()->mediaUploaded(m_serverId, QStringLiteral("server-audio"), QUuid::createUuid().toString(QUuid::WithoutBraces));
    QTRY_COMPARE(selector()->property("currentIndex").toInt(), 2);
    QTRY_COMPARE(highlight()->x(), 2 * segment);
}

QTEST_MAIN(TestServerMediaNavigationBar)
#include "tst_server_media_navigation_bar.moc"
