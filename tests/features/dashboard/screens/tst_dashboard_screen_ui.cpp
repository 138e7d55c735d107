/*
 * Runs the dashboard screen in a shown window against a local service and checks both sides: the
 * items and state on the screen, and the requests the service logged. One signed-in user and three
 * servers are set up once and shared, so a test that adds, leaves or removes something on the
 * service puts it back. Each test opens its own view with show(), finds items by object name
 * through find(), and reaches the screen's logic through state(). Faults set on the service before
 * a request decide how it answers, and QTRY checks wait for the reply to reach the screen. Between
 * tests the caches, stored cookie, saved marks, faults and log are emptied, and pending writes and
 * downloads are waited for.
 */
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QQuickItem>
#include <QJSValue>
#include <QQuickView>
#include <QPointer>
#include <QSignalSpy>
#include <QTest>
#include <QUuid>
#include <QtQml/qqmlextensionplugin.h>

#include <functional>
#include <memory>

#include "shared/widgets/animation_controller.h"
#include "core/frame/app_frame.h"
#include "shared/services/early_key_dispatcher.h"
#include "core/window/widgets/custom_title_bar.h"
#include "features/dashboard/screens/dashboard_models.h"
#include "features/dashboard/screens/dashboard_screen_state.h"
#include "features/dashboard/services/seen_media/file_seen_media_storage.h"
#include "features/dashboard/utils/new_media/new_media_tracker.h"
#include "support/image_fixtures.h"
#include "shared/services/images/image_loader.h"
#include "shared/services/secure_storage.h"
#include "support/scene_points.h"
#include "support/shown_qml_view.h"
#include "support/service_fixture.h"
#include "support/visual_tree.h"

// Refers to the plugin so that a static build links it and registers its QML types; without the
// reference the linker may leave it out and kScreen would not load.
Q_IMPORT_QML_PLUGIN(CorvalenPlugin)

namespace {

// The list's GET and the create's POST share this path. A fault set by path alone takes whichever
// request comes first, so a test must set it when only the wanted request is due, or name the
// method as heldCreateKeepsEscapeAndClosesOnlyItsOwnDialog does.
const QString kServersPath = QStringLiteral("/secure/servers");
const QString kAssetsCookiePath = QStringLiteral("/secure/assets/cloudfront-signed-cookie");

// The screen with the upload dialog's opening caught: the test answers in the dialog's place.
const char *const kScreen = R"(WindowContentScaleScope {
    id: scope
    width: 1280; height: 720
    factor: 1
    property string uploadServerId
    property var uploaded
    property var storageChanged
    DashboardScreen { id: screen; anchors.fill: parent }
    OverlayHost {
        id: overlays
        objectName: "overlayHost"
        anchors.fill: parent
        backdrop: screen
        Component.onCompleted: AppFrame.overlayHost = overlays
    }
    Connections {
        target: ServerMediaUploadMenu
        function onOpened(place, serverId, uploaded, storageChanged) { scope.uploadServerId = serverId; scope.uploaded = uploaded; scope.storageChanged = storageChanged }
    }
})";

} // namespace

// The dashboard screen in a real window, drawing its own state as it loads from the local
// service: the sidebar's loading, empty and listed states, selection by banner clicks, the user
// tab's place and a signed banner that waits for the assets cookie.
class TestDashboardScreenUi : public QObject
{
    Q_OBJECT
private slots:
    // QtTest calls initTestCase once before everything, and init and cleanup around each test and
    // each of its data rows. A slot ending in _data fills the table for the test it is named
    // after.
    void initTestCase();
    void init();
    void cleanup();

    void sidebarWidthFollowsZoom_data();
    void sidebarWidthFollowsZoom();
    void shimmerUntilTheListArrives();
    void emptyListShowsTheMessage();
    void indicatorFollowsBannerClicks();
    void failedUserLeavesTheTabSlotEmpty();
    void signedBannerWaitsForTheAssetsCookie();
    void contentFrameFollowsTheSelection();
    void cardsNameTheirUploaderFromTheMembers();
    void uploadReportsTheServerItStartedFor();
    void leaveAndFailedDeleteShowTheirNotification();
    void bannerMenuByRole_data();
    void bannerMenuByRole();
    void leaveThroughTheBannerMenu();
    void serverSettingsOpensThroughTheTitleKey();
    void defaultTabMenuMakesAndShowsTheDefault();
    void sidebarDeleteAsksAndShowsItsRefusal();
    void createEnablesAtFourCharactersAndPostsTheName();
    void joinFormatsTheCodeAndShowsFailures_data();
    void joinFormatsTheCodeAndShowsFailures();
    void addServerWhileOpenDoesNothing();
    void heldCreateKeepsEscapeAndClosesOnlyItsOwnDialog();
    void layersRenderAtTheZoom_data();
    void layersRenderAtTheZoom();
    void answerClosesTheDialogWhateverItsEntrance_data();
    void answerClosesTheDialogWhateverItsEntrance();

private:
    void show();
    // Searches the whole window by object name and gives null when nothing matches, which the
    // tests also use to check that an item is gone. Needs an open view.
    QQuickItem *find(const QString &name) const { return findItemBelow(m_view->contentItem(), name); }
    // The screen item is itself the state object, so the cast gives the same instance that QML
    // draws. It is null when the screen is not in the tree.
    DashboardScreenState *state() const { return qobject_cast<DashboardScreenState *>(find(QStringLiteral("dashboardScreen"))); }
    int row(const QString &serverId) const;
    QQuickItem *banner(const QString &serverId) const;
    void click(QQuickItem *item);
    void selectByClick(const QString &serverId);
    QString notificationShown() const;
    QStringList openBannerMenu(const QString &serverId);
    QStringList openTabMenu(int tab);
    QQuickItem *openAddServerMenu();
    void typeInto(const QString &field, const QString &text);
    void typeText(const QString &text);
    QString bannerShown(QQuickItem *slot) const;

    // Declared before the view, so that on destruction the view goes first and the service it
    // talks to goes after it.
    ServiceFixture m_fixture;
    std::unique_ptr<QQuickView> m_view;
    QString m_userId;
    QString m_otherUserId;
    // Ids in the order of creation, and the tests rely on the positions: 0 was created by the
    // signed-in user, 1 has them as a plain member, 2 has them as an admin who did not create it.
    QStringList m_servers;
    // The first server's banner as the request log sees it: a slash followed by the storage key.
    QString m_bannerPath;
};

// Builds the data the tests share. The second account owns two of the servers, so that the
// signed-in user has a server of each role: creator, member and admin.
void TestDashboardScreenUi::initTestCase()
{
    m_fixture.start();
    LocalService &service = m_fixture.service();
    m_otherUserId = service.addUser(QStringLiteral("mira@corvalen.test"), QStringLiteral("mira"), QStringLiteral("correct horse"));
    m_userId = service.addUser(QStringLiteral("lin@corvalen.test"), QStringLiteral("lin"), QStringLiteral("correct horse"));
    m_fixture.signIn(QStringLiteral("lin@corvalen.test"), QStringLiteral("correct horse"));

    ServiceContext &context = service.state();
    ServerRecord &a = context.servers.create(QStringLiteral("Alder Hall"), m_userId);
    a.accentColour = QStringLiteral("#3FA34D");
    m_servers.append(a.id);
    for (const auto &[name, accent] : {std::pair{QStringLiteral("Birch Room"), QStringLiteral("#C0392B")},
                                       std::pair{QStringLiteral("Cedar Loft"), QStringLiteral("#2E86DE")}}) {
        ServerRecord &server = context.servers.create(name, m_otherUserId);
        server.accentColour = accent;
        // The owner is the other account, so without this entry the signed-in user would not
        // belong to the server and it would be missing from their list.
        server.members.append({m_userId, wire_time::now()});
        m_servers.append(server.id);
    }
    // An admin of the third who did not create it.
    context.servers.byId(m_servers.at(2))->admins.append(m_userId);

    // A's banner: a signed CDN URL of a real image.
    MediaRecord media;
    media.id = QUuid::createUuid().toString(QUuid::WithoutBraces);
    media.serverId = a.id;
    media.createdBy = m_userId;
    media.contentType = QStringLiteral("image/png");
    media.mediaContext = QStringLiteral("server-banner");
    media.originalFilename = QStringLiteral("banner.png");
    media.fileSizeBytes = 1000;
    media.uploadDate = wire_time::now();
    media.status = MediaRecord::Status::Ready;
    // The record and the stored picture must use the same key, because the banner's URL is built
    // from it and the service has to find the bytes under it.
    media.s3Key = QStringLiteral("media/server/") + a.id + u'/' + media.id + QStringLiteral("/banner.png");
    m_bannerPath = u'/' + media.s3Key;
    // At 90 x 40 the picture has the banners' own ratio of 2.25 : 1. It is stored before the
    // record is moved from below, while the key can still be read.
    context.blobs.put(media.s3Key, ImageFixtures::png(90, 40, Qt::darkCyan), "image/png");
    a.bannerMediaId = context.media.add(std::move(media)).id;
}

void TestDashboardScreenUi::init()
{
    // A picture left in the cache could be shown without a request, and
    // signedBannerWaitsForTheAssetsCookie counts exactly one GET of the banner.
    ImageLoader::clear();
    // A cookie saved by an earlier test would let the signed banner load at once, so both the
    // header and its expiration are removed and each test begins without one.
    awaitTask(SecureStorage::instance().remove(QStringLiteral("assets_cloudfront_signed_cookie_header")));
    awaitTask(SecureStorage::instance().remove(QStringLiteral("assets_cloudfront_signed_cookie_expiration")));
    // The marks file also holds the default tabs. Removing it makes sure that no tab is stored as
    // the default when a test starts.
    QFile::remove(FileSeenMediaStorage::filePath(m_userId));
    m_fixture.service().faults().clear();
    m_fixture.service().requestLog().clear();
}

void TestDashboardScreenUi::cleanup()
{
    // The dispatcher is given the view's raw pointer in show(), so it is taken out before the view
    // is destroyed below.
    EarlyKeyDispatcher::instance().install(nullptr);
    // Requests that a test left on hold are answered while the screen still exists, so none of
    // them stays open into the next test.
    m_fixture.service().releaseHeldAnswers();
    // Saved here, so no write of this test's marks lands after the next test has begun.
    if (m_view && state())
        awaitTask(state()->newMediaTracker().flush());
    m_view.reset();
    // A picture still downloading reaches the service after its view has gone: it would land in
    // the next test's request log.
    QTRY_COMPARE_WITH_TIMEOUT(ImageLoader::downloadsInFlight(), 0, 30000);
}

// Opens a new view and leaves it as the current one, replacing any earlier view. Faults meant for
// the screen's first requests must be set before this call, because loading starts with the
// screen.
void TestDashboardScreenUi::show()
{
    m_view = showQmlView(kScreen);
    QVERIFY(m_view);
    EarlyKeyDispatcher::instance().install(m_view.get());
    QVERIFY(state());
}

// Gives the server's position in the model, or -1 when it is not listed. The role number is looked
// up by its name, so the search does not depend on the order of the roles.
int TestDashboardScreenUi::row(const QString &serverId) const
{
    ServerListModel *servers = state()->servers();
    const int role = servers->roleNames().key("serverId");
    for (int i = 0; i < servers->rowCount(); ++i) {
        if (servers->index(i, 0).data(role).toString() == serverId)
            return i;
    }
    return -1;
}

// Gives the server's banner item, or null while the server is not listed, its item is not created
// or the list has not yet moved it into place. Callers therefore wait with QTRY_VERIFY(banner(id))
// before they click, since a click on an unplaced banner would land elsewhere.
QQuickItem *TestDashboardScreenUi::banner(const QString &serverId) const
{
    const int i = row(serverId);
    QQuickItem *item = i < 0 ? nullptr : find(QStringLiteral("serverBanner") + QString::number(i));
    // Only once the list has placed it.
    QQuickItem *content = item ? find(QStringLiteral("serverList"))->property("contentItem").value<QQuickItem *>() : nullptr;
    // Banner i belongs at 10 + i * (height + 10) inside the list's content, which leaves scrolling
    // out of the sum. With a height of 97.33, banner 2 belongs at 10 + 2 * 107.33 = 224.67. The 1
    // on both sides keeps qFuzzyCompare away from zero, where it does not work, as an unplaced
    // item may be at y 0.
    return item && qFuzzyCompare(1 + item->mapToItem(content, QPointF()).y(), 1 + 10 + i * (item->height() + 10)) ? item : nullptr;
}

// Sends a real mouse click to the window at the item's centre. Whatever lies on top there receives
// it, so an item under an open menu or dialog is not reached, and the item must not be null.
void TestDashboardScreenUi::click(QQuickItem *item)
{
    QTest::mouseClick(m_view.get(), Qt::LeftButton, {}, centreOf(item));
}

// The width is in the sidebar's own units, before scaling. It stays at 240 for the first two
// factors and is 200 at 1.5.
void TestDashboardScreenUi::sidebarWidthFollowsZoom_data()
{
    QTest::addColumn<double>("zoom");
    QTest::addColumn<double>("width");
    QTest::newRow("1") << 1.0 << 240.0;
    QTest::newRow("1.25") << 1.25 << 240.0;
    QTest::newRow("1.5") << 1.5 << 200.0;
}

void TestDashboardScreenUi::sidebarWidthFollowsZoom()
{
    QFETCH(double, zoom);
    QFETCH(double, width);
    show();
    // The factor changes after the screen is up, and the width is compared without waiting, so the
    // sidebar has to follow through its bindings at once.
    m_view->rootObject()->setProperty("factor", zoom);
    QQuickItem *sidebar = find(QStringLiteral("leftSidebar"));
    QCOMPARE(sidebar->width(), width);
    QTRY_VERIFY(banner(m_servers.last()));
    // Banners fill the width inside the padding and the right border, at 2.25 : 1.
    QCOMPARE(banner(m_servers.last())->height(), (width - 1 - 20) / 2.25);
    QQuickItem *content = find(QStringLiteral("contentArea"));
    QCOMPARE(content->x(), width);
    QCOMPARE(content->width(), 1280 - width);
}

void TestDashboardScreenUi::shimmerUntilTheListArrives()
{
    // One answer on this path is held, which keeps the screen in its loading state for as long as
    // the checks need. Set before show(), as the list is asked for when the screen loads.
    m_fixture.service().faults().hold(kServersPath, 1);
    show();
    QTRY_COMPARE(m_fixture.service().heldAnswers(), 1);
    QQuickItem *shimmer = find(QStringLiteral("serversShimmer"));
    // The shimmer is loaded on demand: its item exists only while the list is loading, so a null
    // item after the release means it is gone and not merely hidden.
    QVERIFY(shimmer->property("item").value<QQuickItem *>());
    QCOMPARE(shimmer->height(), find(QStringLiteral("leftSidebar"))->property("bannerHeight").toReal());
    QVERIFY(!find(QStringLiteral("serverList"))->isVisible());
    QVERIFY(!find(QStringLiteral("noServers"))->isVisible());

    m_fixture.service().releaseHeldAnswers();
    QTRY_VERIFY(find(QStringLiteral("serverList"))->isVisible());
    QVERIFY(!shimmer->property("item").value<QQuickItem *>());
    // One banner per server in the list's order, each with its name while no image shows.
    ServerListModel *servers = state()->servers();
    QCOMPARE(servers->rowCount(), m_servers.size());
    for (const QString &id : std::as_const(m_servers)) {
        // The column places the banners at its next polish, after the list has shown.
        QTRY_VERIFY(banner(id));
        QQuickItem *item = banner(id);
        QCOMPARE(item->property("serverName").toString(),
                 m_fixture.service().state().servers.byId(id)->name);
    }
}

void TestDashboardScreenUi::emptyListShowsTheMessage()
{
    // A canned answer of 200 with an empty list, used once in place of the service's own. The
    // three shared servers stay as they are.
    m_fixture.service().faults().failWith(kServersPath, 200, R"({"message":"Servers fetched.","data":[]})", 1);
    show();
    QTRY_VERIFY(!state()->serversLoading());
    QTRY_VERIFY(find(QStringLiteral("noServers"))->isVisible());
    QCOMPARE(find(QStringLiteral("emptyStateText"))->property("text").toString(), QStringLiteral("You are not in any servers."));
    QVERIFY(!find(QStringLiteral("serversShimmer"))->property("item").value<QQuickItem *>());
    QVERIFY(!find(QStringLiteral("serverList"))->isVisible());
}

void TestDashboardScreenUi::indicatorFollowsBannerClicks()
{
    show();
    QTRY_VERIFY(banner(m_servers.last()));
    QTRY_VERIFY(state()->newMediaTracker().isLoaded());
    QQuickItem *indicator = find(QStringLiteral("selectionIndicator"));
    QCOMPARE(indicator->opacity(), 0.0);
    // Read from the sidebar instead of being computed here, so the indicator is checked against
    // the height the banners really use.
    const qreal h = find(QStringLiteral("leftSidebar"))->property("bannerHeight").toReal();
    const QString third = m_servers.at(2);
    QCOMPARE(row(third), 2);

    click(banner(third));
    QCOMPARE(state()->selectedServerIdText(), third);
    QVERIFY(banner(third)->property("isSelected").toBool());
    // The indicator covers the middle of the banner: it starts 0.3 of the height down and is 0.4
    // high, which leaves 0.3 below. With h at 97.33 the third banner starts at 224.67, so the
    // indicator belongs at 224.67 + 29.2 = 253.87 and is 38.93 high.
    const qreal top = 10 + 2 * (h + 10) + 0.3 * h;
    // Its position is waited for and compared within half a pixel, while the selection itself was
    // checked right after the click.
    QTRY_VERIFY2(qAbs(indicator->y() - top) <= 0.5, qPrintable(QString::number(indicator->y())));
    QTRY_COMPARE(indicator->opacity(), 1.0);
    QCOMPARE(indicator->height(), 0.4 * h);
    // The third server's accent colour as set in initTestCase, so the colour has come from the
    // selected server.
    QCOMPARE(find(QStringLiteral("indicatorFace"))->property("color").value<QColor>(), QColor(QStringLiteral("#2E86DE")));

    // A click on the selected banner deselects it: the indicator fades where it is.
    click(banner(third));
    QCOMPARE(state()->selectedServerIdText(), QString());
    QVERIFY(!banner(third)->property("isSelected").toBool());
    QTRY_COMPARE(indicator->opacity(), 0.0);
}

void TestDashboardScreenUi::failedUserLeavesTheTabSlotEmpty()
{
    // Only the first request for the user fails. The list request is untouched, which is why the
    // servers must still appear below.
    m_fixture.service().faults().failWith(QStringLiteral("/secure/users/me"), 500, {}, 1);
    show();
    QTRY_VERIFY(!state()->userLoading());
    QVERIFY(!state()->hasUser());
    QQuickItem *sidebar = find(QStringLiteral("leftSidebar"));
    QQuickItem *slot = find(QStringLiteral("userTabSlot"));
    // The slot keeps its 55 at the bottom of the sidebar although nothing is in it, and the list's
    // height still leaves that space out. The layout therefore does not jump between a loaded and
    // a failed user.
    QCOMPARE(slot->height(), 55.0);
    QCOMPARE(slot->y() + slot->height(), sidebar->height());
    QVERIFY(slot->childItems().isEmpty());
    QTRY_VERIFY(find(QStringLiteral("serverList"))->isVisible());
    QCOMPARE(find(QStringLiteral("serverList"))->height(), sidebar->height() - 55);
}

void TestDashboardScreenUi::signedBannerWaitsForTheAssetsCookie()
{
    // Without an assets cookie the signed banner shows its name and is not fetched.
    m_fixture.service().faults().failWith(kAssetsCookiePath, 500, {}, 1);
    show();
    QTRY_VERIFY(banner(m_servers.first()));
    QVERIFY(state()->assetsCookieHeader().isEmpty());
    QQuickItem *card = banner(m_servers.first());
    QVERIFY(findItemBelow(card, QStringLiteral("bannerName"))->isVisible());
    // The image item is missing altogether, not just hidden, so there is nothing that could start
    // a download without the cookie.
    QVERIFY(!findItemBelow(card, QStringLiteral("bannerImage")));
    QCOMPARE(m_fixture.service().requestLog().count("GET", m_bannerPath), 0);
    // The first screen's marks are written out before it is destroyed, as in cleanup, so that its
    // write cannot land while the second screen is loading the same file.
    awaitTask(state()->newMediaTracker().flush());
    m_view.reset();

    // With it, the image is fetched with the three signed cookies and no token.
    show();
    QTRY_VERIFY(banner(m_servers.first()));
    card = banner(m_servers.first());
    QTRY_VERIFY(findItemBelow(card, QStringLiteral("bannerImage")));
    // The status is QML's Image.status, where 1 means that the picture is loaded. It gets a longer
    // limit because it covers the cookie request, the download and the decoding.
    QTRY_COMPARE_WITH_TIMEOUT(findItemBelow(card, QStringLiteral("bannerImage"))->property("status").toInt(), 1, 10000);  // Ready
    QVERIFY(!findItemBelow(card, QStringLiteral("bannerName"))->isVisible());
    const QList<LoggedRequest> gets = m_fixture.service().requestLog().matching("GET", m_bannerPath);
    QCOMPARE(gets.size(), 1);
    const QByteArray cookie = gets.first().header("Cookie");
    for (const char *name : {"CloudFront-Policy=", "CloudFront-Signature=", "CloudFront-Key-Pair-Id="})
        QVERIFY2(cookie.contains(name), cookie.constData());
    QVERIFY(!gets.first().hasHeader("Authorization"));
    // The servers without a banner keep their names.
    QVERIFY(findItemBelow(banner(m_servers.at(1)), QStringLiteral("bannerName"))->isVisible());
}

// Selects a server and returns once its media has loaded. The server must not be selected already,
// since a click on the selected banner deselects it and the checks here would fail.
void TestDashboardScreenUi::selectByClick(const QString &serverId)
{
    const QString path = kServersPath + u'/' + serverId + QStringLiteral("/dashboard");
    // Counted before the click, so that the helper also works for a server whose dashboard was
    // requested earlier in the same test. It waits for exactly one more request than before.
    const qsizetype before = m_fixture.service().requestLog().count("GET", path);
    QTRY_VERIFY(banner(serverId));
    click(banner(serverId));
    QCOMPARE(state()->selectedServerIdText(), serverId);
    QTRY_COMPARE(m_fixture.service().requestLog().count("GET", path), before + 1);
    QTRY_VERIFY(!state()->selectedServer()->mediaLoading());
}

// The text of the last card in the slot, or an empty string when there is none. The last one
// counts because a new card may arrive while an older one is still there.
QString TestDashboardScreenUi::notificationShown() const
{
    QQuickItem *slot = find(QStringLiteral("dashboardNotificationSlot"));
    const QList<QQuickItem *> cards = slot->childItems();
    return cards.isEmpty() ? QString() : cards.last()->property("message").toString();
}

void TestDashboardScreenUi::contentFrameFollowsTheSelection()
{
    show();
    QTRY_VERIFY(banner(m_servers.last()));
    QTRY_VERIFY(state()->newMediaTracker().isLoaded());
    QVERIFY(find(QStringLiteral("emptyMainContent")));
    QVERIFY(!find(QStringLiteral("mainContent")));
    QVERIFY(!find(QStringLiteral("rightSidebar")));
    QQuickItem *frame = find(QStringLiteral("serverContent"));
    // The right sidebar is 240 wide and rests against the frame's right edge. In a frame 1040 wide
    // it rests at x 800, and any larger x means it is sliding in or out.
    const qreal inPlace = frame->width() - 240;

    selectByClick(m_servers.at(1));
    QTRY_VERIFY(find(QStringLiteral("rightSidebar")));
    QTRY_COMPARE(find(QStringLiteral("rightSidebar"))->mapToItem(frame, QPointF()).x(), inPlace);
    QTRY_VERIFY(!find(QStringLiteral("emptyMainContent")));
    QQuickItem *bar = find(QStringLiteral("navigationBar"));
    QCOMPARE(bar->position(), QPointF(20, 20));
    // The bar has a margin of 20 on each side of the room left by the sidebar: in a frame 1040
    // wide that is 1040 - 240 - 40 = 760. The media area then starts at 20 + 38.25 + 20 = 78.25.
    QCOMPARE(bar->size(), QSizeF(frame->width() - 240 - 40, 38.25));
    QCOMPARE(find(QStringLiteral("mediaArea"))->y(), 20 + 38.25 + 20);
    QTRY_COMPARE(find(QStringLiteral("serverName"))->property("text").toString(), QStringLiteral("Birch Room"));

    // Another server: the sidebar stays where it is and shows the new one.
    QPointer<QQuickItem> sidebar = find(QStringLiteral("rightSidebar"));
    selectByClick(m_servers.at(2));
    // The same pointer means that the sidebar was kept and given new content. A rebuilt one would
    // be another item and would have to slide in again.
    QCOMPARE(find(QStringLiteral("rightSidebar")), sidebar);
    QCOMPARE(sidebar->mapToItem(frame, QPointF()).x(), inPlace);
    QTRY_COMPARE(find(QStringLiteral("serverName"))->property("text").toString(), QStringLiteral("Cedar Loft"));

    // Deselected: the sidebar slides out still showing that server, the media area fades out,
    // and then neither is in the tree.
    click(banner(m_servers.at(2)));
    QCOMPARE(state()->selectedServerIdText(), QString());
    // Waits for a moment within the slide, when the sidebar has left its place but still exists.
    // The guarded pointer is tested first because the item is destroyed when the slide ends.
    QTRY_VERIFY(sidebar && sidebar->mapToItem(frame, QPointF()).x() > inPlace);
    QVERIFY(find(QStringLiteral("rightSidebar")));
    // The selection is already empty here, so the name can only come from what the sidebar kept
    // for its way out.
    QCOMPARE(find(QStringLiteral("serverName"))->property("text").toString(), QStringLiteral("Cedar Loft"));
    QVERIFY(find(QStringLiteral("emptyMainContent")));
    QTRY_VERIFY(!find(QStringLiteral("rightSidebar")));
    QTRY_VERIFY(!find(QStringLiteral("mainContent")));
}

// The members reach the grid through the frame: a card names its uploader, not the
// placeholder for someone outside the server.
void TestDashboardScreenUi::cardsNameTheirUploaderFromTheMembers()
{
    ServiceContext &context = m_fixture.service().state();
    MediaRecord media;
    media.id = QUuid::createUuid().toString(QUuid::WithoutBraces);
    media.serverId = m_servers.at(1);
    media.createdBy = m_otherUserId;
    media.title = QStringLiteral("Heron at dusk");
    media.contentType = QStringLiteral("video/mp4");
    media.mediaContext = QStringLiteral("server-video");
    media.originalFilename = QStringLiteral("heron.mp4");
    media.fileSizeBytes = 1000;
    media.uploadDate = wire_time::now();
    media.status = MediaRecord::Status::Ready;
    media.s3Key = QStringLiteral("media/server/") + media.serverId + u'/' + media.id + QStringLiteral("/heron.mp4");
    // The storage key is built before the record is moved away. The id is kept so that the record
    // can be removed when the test is done.
    const QString mediaId = context.media.add(std::move(media)).id;

    show();
    QTRY_VERIFY(banner(m_servers.at(1)));
    selectByClick(m_servers.at(1));
    // The title and the uploader are waited for separately, because the card can be drawn before
    // the members that give the uploader's name have arrived.
    QTRY_VERIFY(find(QStringLiteral("titleText")));
    QCOMPARE(find(QStringLiteral("titleText"))->property("text").toString(), QStringLiteral("Heron at dusk"));
    QTRY_COMPARE(find(QStringLiteral("uploaderText"))->property("text").toString(), QStringLiteral("mira"));
    // The service is shared by the tests, so the video is taken out again and the second server
    // goes back to having no media.
    context.media.remove(mediaId);
}

void TestDashboardScreenUi::uploadReportsTheServerItStartedFor()
{
    show();
    QTRY_VERIFY(banner(m_servers.last()));
    QTRY_VERIFY(state()->newMediaTracker().isLoaded());
    QObject *frame = find(QStringLiteral("serverContent"));
    // The frame is known here only as a QObject found by name, so the signals are given as text
    // with their full signatures.
    QSignalSpy uploaded(frame, SIGNAL(mediaUploaded(QString,QString,QString)));
    QSignalSpy storage(frame, SIGNAL(storageRefreshRequested(QString)));
    selectByClick(m_servers.at(1));
    QTRY_VERIFY(find(QStringLiteral("uploadButton")));
    click(find(QStringLiteral("uploadButton")));
    QObject *root = m_view->rootObject();
    // The click reaches the handler in kScreen, which stores the server id and both callbacks on
    // the root item. The real page still opens and is closed with Escape, while the stored
    // callbacks stay usable.
    QCOMPARE(root->property("uploadServerId").toString(), m_servers.at(1));
    QTRY_VERIFY(find(QStringLiteral("uploadDialogPage")));
    QTest::keyClick(m_view.get(), Qt::Key_Escape);
    QTRY_VERIFY(!find(QStringLiteral("uploadDialogPage")));

    // Finished after another server was selected: it still names the server it began on, and
    // the dashboard asks nothing for it.
    selectByClick(m_servers.at(2));
    m_fixture.service().requestLog().clear();
    const QString mediaId = QUuid::createUuid().toString(QUuid::WithoutBraces);
    // Stands for the end of an upload: both callbacks were made for the second server, and the
    // third is selected by now.
    root->property("storageChanged").value<QJSValue>().call();
    root->property("uploaded").value<QJSValue>().call({QStringLiteral("server-image"), mediaId});
    QCOMPARE(storage.size(), 1);
    QCOMPARE(storage.first().first().toString(), m_servers.at(1));
    QCOMPARE(uploaded.size(), 1);
    QCOMPARE(uploaded.first(), QVariantList({m_servers.at(1), QStringLiteral("server-image"), mediaId}));
    QCOMPARE(state()->selectedServer()->tab(), ServerMediaTab::videos);
    // The log was cleared after the second selection, so a single request here would mean that the
    // finished upload had reloaded a server that is not on the screen.
    QCOMPARE(m_fixture.service().requestLog().count("GET", kServersPath + u'/' + m_servers.at(1) + QStringLiteral("/dashboard")), 0);

    // On the selected server an image switches to its tab; a context that names no tab does nothing.
    click(find(QStringLiteral("uploadButton")));
    // The click above opened the upload for the selected server and replaced the stored callbacks,
    // so from here on the upload belongs to the server on the screen.
    root->property("uploaded").value<QJSValue>().call({QStringLiteral("server-banner"), mediaId});
    QCOMPARE(state()->selectedServer()->tab(), ServerMediaTab::videos);
    root->property("uploaded").value<QJSValue>().call({QStringLiteral("server-image"), mediaId});
    QCOMPARE(state()->selectedServer()->tab(), ServerMediaTab::images);
    // The tab buttons count from 0 with videos first, so images is index 1. The bar is waited for,
    // while the state has changed at once.
    QTRY_COMPARE(find(QStringLiteral("navigationBar"))->property("selectedIndex").toInt(), 1);
}

void TestDashboardScreenUi::leaveAndFailedDeleteShowTheirNotification()
{
    show();
    QTRY_VERIFY(banner(m_servers.last()));
    QTRY_VERIFY(state()->newMediaTracker().isLoaded());
    selectByClick(m_servers.at(1));
    awaitTask(state()->leaveServer(m_servers.at(1)));
    // The membership is put back before the checks, so that a failing check cannot leave the later
    // tests with only two servers.
    m_fixture.service().state().servers.byId(m_servers.at(1))->members.append({m_userId, wire_time::now()});
    QCOMPARE(state()->selectedServerIdText(), QString());
    QTRY_COMPARE(notificationShown(), QStringLiteral("Left server successfully."));

    // A refused delete reports nothing to its caller; its message is on the dashboard.
    const QString a = m_servers.first();
    m_fixture.service().faults().failWith(kServersPath + u'/' + a, 403, R"({"message":"Only the creator can delete a server."})", 1);
    awaitTask(state()->deleteServer(a));
    QTRY_COMPARE(notificationShown(), QStringLiteral("Only the creator can delete a server."));
    QQuickItem *card = find(QStringLiteral("dashboardNotificationSlot"))->childItems().last();
    QVERIFY(card->isVisible());
    // Only the upper half of the card has to be inside the window of 1280 x 720; its lower half
    // may reach past the edge.
    const QRectF onScreen = card->mapRectToScene(QRectF(0, 0, card->width(), card->height() / 2));
    QVERIFY2(QRectF(0, 0, 1280, 720).contains(onScreen), qPrintable(QStringLiteral("%1 %2").arg(onScreen.y()).arg(onScreen.height())));
    QVERIFY(m_fixture.service().state().servers.byId(a));
    // Gone once the dashboard has cleared it.
    QTRY_COMPARE_WITH_TIMEOUT(state()->notificationMessage(), QString(), 10000);
    QTRY_VERIFY(find(QStringLiteral("dashboardNotificationSlot"))->childItems().isEmpty());
}

// Right-clicks the banner and returns the labels of the menu's rows from top to bottom, or an
// empty list when no menu opened. The banner must be placed and no other menu open, because the
// rows are looked up in the whole window and those of another menu would be found too.
QStringList TestDashboardScreenUi::openBannerMenu(const QString &serverId)
{
    QQuickItem *card = banner(serverId);
    QTest::mouseClick(m_view.get(), Qt::RightButton, {}, centreOf(card));
    QStringList labels;
    if (!find(QStringLiteral("serverBannerMenu")))
        return labels;
    // The rows are named menuRow0, menuRow1 and so on, and the loop ends at the first number that
    // is not there. A gap in the numbers would cut the list short.
    for (int i = 0; QQuickItem *row = find(QStringLiteral("menuRow") + QString::number(i)); ++i)
        labels.append(findItemBelow(row, QStringLiteral("label"))->property("text").toString());
    return labels;
}

void TestDashboardScreenUi::bannerMenuByRole_data()
{
    // The number is a position in m_servers, whose order fixes the user's role in each.
    QTest::addColumn<int>("server");
    QTest::addColumn<QStringList>("rows");
    QTest::newRow("creator") << 0 << QStringList{QStringLiteral("Server Settings"), QStringLiteral("Delete Server")};
    QTest::newRow("member") << 1 << QStringList{QStringLiteral("Leave Server")};
    QTest::newRow("admin") << 2 << QStringList{QStringLiteral("Server Settings"), QStringLiteral("Leave Server")};
}

void TestDashboardScreenUi::bannerMenuByRole()
{
    QFETCH(int, server);
    QFETCH(QStringList, rows);
    show();
    QTRY_VERIFY(banner(m_servers.last()));
    // The rows depend on who the signed-in user is to the server, so the menu is opened only once
    // the user has loaded.
    QTRY_VERIFY(state()->hasUser());
    QCOMPARE(openBannerMenu(m_servers.at(server)), rows);
    // Placed at the click, inside the window.
    QQuickItem *card = banner(m_servers.at(server));
    const QPointF click = card->mapToScene(QPointF(card->width() / 2, card->height() / 2));
    // Mouse events are sent at whole pixels, so the centre is rounded in the same way before it is
    // compared with the menu's corner.
    QCOMPARE(find(QStringLiteral("serverBannerMenu"))->mapToScene(QPointF()), QPointF(click.toPoint()));
}

void TestDashboardScreenUi::leaveThroughTheBannerMenu()
{
    show();
    QTRY_VERIFY(banner(m_servers.last()));
    QTRY_VERIFY(state()->hasUser());
    QTRY_VERIFY(state()->newMediaTracker().isLoaded());
    const QString member = m_servers.at(1);
    // Another server is selected; leaving this one still ends with nothing selected.
    selectByClick(m_servers.at(2));
    QCOMPARE(openBannerMenu(member), QStringList{QStringLiteral("Leave Server")});
    click(find(QStringLiteral("menuRow0")));
    QTRY_VERIFY(!find(QStringLiteral("serverBannerMenu")));
    QTRY_VERIFY(find(QStringLiteral("confirmButton")));
    QCOMPARE(find(QStringLiteral("question"))->property("text").toString().contains(QStringLiteral("Birch Room")), true);
    // From here the log counts only what the confirmation causes: one DELETE of the membership and
    // one new GET of the list.
    m_fixture.service().requestLog().clear();
    // The button can be in the tree before it is visible, and a click sent by position would then
    // miss it.
    QTRY_VERIFY(find(QStringLiteral("confirmButton"))->isVisible());
    click(find(QStringLiteral("confirmButton")));
    QTRY_COMPARE(m_fixture.service().requestLog().count("DELETE", kServersPath + u'/' + member + QStringLiteral("/members/me")), 1);
    QTRY_COMPARE(m_fixture.service().requestLog().count("GET", kServersPath), 1);
    QTRY_COMPARE(state()->servers()->rowCount(), 2);
    QCOMPARE(state()->selectedServerIdText(), QString());
    QTRY_COMPARE(notificationShown(), QStringLiteral("Left server successfully."));
    QTRY_VERIFY(!find(QStringLiteral("confirmationDialogPage")));
    // Put back only after the list has shrunk from three to two. Earlier, the reload could still
    // have found the membership and returned all three.
    m_fixture.service().state().servers.byId(member)->members.append({m_userId, wire_time::now()});
}

void TestDashboardScreenUi::serverSettingsOpensThroughTheTitleKey()
{
    show();
    QTRY_VERIFY(banner(m_servers.last()));
    QTRY_VERIFY(state()->hasUser());
    QTRY_VERIFY(state()->newMediaTracker().isLoaded());
    const QString created = m_servers.first();

    // Not selected: the row selects the server, whose title is built at once, and opens the
    // dialog through it after the next frame.
    QCOMPARE(openBannerMenu(created).value(0), QStringLiteral("Server Settings"));
    // Without a selection there is no title and therefore no state behind the key. The click has
    // to create it before anything can be requested through it.
    QVERIFY(!state()->serverTitleKey()->currentState());
    click(find(QStringLiteral("menuRow0")));
    QCOMPARE(state()->selectedServerIdText(), created);
    QVERIFY(state()->serverTitleKey()->currentState());
    QSignalSpy opened(state()->serverTitleKey()->currentState(), &ServerTitleState::serverSettingsRequested);
    // Still empty right after the click: the request waits for the next frame, which gives the new
    // title time to be built.
    QVERIFY(opened.isEmpty());
    QTRY_COMPARE(opened.size(), 1);
    // The dialog is on the page stack; closed, so the banner menu can open again.
    QTRY_VERIFY(find(QStringLiteral("serverSettingsDialog")));
    // The guarded pointer turns null when the route is destroyed, and that is how the test sees
    // that the dialog has closed completely and not only started to.
    QPointer<QObject> route = AppFrame::instance().overlayHost()->property("routes").toList().value(0).value<QObject *>();
    QVERIFY(AppFrame::requestRouteClose(route));
    QTRY_VERIFY(!route);

    // Selected: at once, through the same key.
    QTRY_VERIFY(!find(QStringLiteral("serverBannerMenu")));
    QCOMPARE(openBannerMenu(created).value(0), QStringLiteral("Server Settings"));
    click(find(QStringLiteral("menuRow0")));
    // Compared without waiting, unlike the first time: the title already exists, so the request
    // must come within the click itself.
    QCOMPARE(opened.size(), 2);
    QCOMPARE(state()->selectedServerIdText(), created);
}

// Right-clicks a tab and returns the labels of its menu. The list is empty both when there is no
// such tab and when no menu opened, for example because the click landed on the barrier of one
// that was already open.
QStringList TestDashboardScreenUi::openTabMenu(int tab)
{
    QQuickItem *button = find(QStringLiteral("mediaTab") + QString::number(tab));
    if (!button)
        return {};
    QTest::mouseClick(m_view.get(), Qt::RightButton, {}, centreOf(button));
    QStringList labels;
    QQuickItem *menu = find(QStringLiteral("defaultTabMenu"));
    if (!menu)
        return labels;
    for (int i = 0; QQuickItem *row = findItemBelow(menu, QStringLiteral("menuRow") + QString::number(i)); ++i)
        labels.append(findItemBelow(row, QStringLiteral("label"))->property("text").toString());
    return labels;
}

void TestDashboardScreenUi::defaultTabMenuMakesAndShowsTheDefault()
{
    show();
    QTRY_VERIFY(banner(m_servers.last()));
    QTRY_VERIFY(state()->newMediaTracker().isLoaded());
    const QString server = m_servers.at(1);
    selectByClick(server);
    QTRY_VERIFY(find(QStringLiteral("mediaTab2")));

    // Videos is the default while none is stored: only its disabled row.
    QCOMPARE(openTabMenu(0), QStringList{QStringLiteral("Current Default Tab")});
    QCOMPARE(find(QStringLiteral("defaultTabMenu"))->mapToScene(QPointF()),
             QPointF(find(QStringLiteral("mediaTab0"))->mapToScene(QPointF(find(QStringLiteral("mediaTab0"))->width() / 2,
                                                                            find(QStringLiteral("mediaTab0"))->height() / 2)).toPoint()));
    click(find(QStringLiteral("menuRow0")));
    QTRY_VERIFY(!find(QStringLiteral("defaultTabMenu")));
    // The click on the disabled row closed the menu and stored nothing. An empty value means that
    // no default was ever set, although videos is shown as the default.
    QVERIFY(!state()->newMediaTracker().defaultTab(server));

    QCOMPARE(openTabMenu(2), QStringList{QStringLiteral("Make Default Tab")});
    click(find(QStringLiteral("menuRow0")));
    QTRY_VERIFY(!find(QStringLiteral("defaultTabMenu")));
    QCOMPARE(state()->newMediaTracker().defaultTab(server), std::optional<ServerMediaTab>(ServerMediaTab::audio));
    // Saving runs apart from the click, so the file is read only after the tracker has written
    // everything out.
    awaitTask(state()->newMediaTracker().flush());
    QFile file(FileSeenMediaStorage::filePath(m_userId));
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QJsonObject saved = QJsonDocument::fromJson(file.readAll()).object();
    // The tab is stored under servers, then the server's id, then default_media_tab, and by its
    // media context name instead of its index: tab 2 becomes server-audio.
    QCOMPARE(saved.value("servers").toObject().value(server).toObject().value("default_media_tab").toString(), QStringLiteral("server-audio"));

    // Again on that tab: only the disabled row, which changes nothing.
    QCOMPARE(openTabMenu(2), QStringList{QStringLiteral("Current Default Tab")});
    QCOMPARE(openTabMenu(0), QStringList());  // the barrier took that click: the menu closed
    QTRY_VERIFY(!find(QStringLiteral("defaultTabMenu")));
    // The first tab was shown as the current default at the start. It can be chosen now because
    // the stored default has moved to audio.
    QCOMPARE(openTabMenu(0), QStringList{QStringLiteral("Make Default Tab")});
}

void TestDashboardScreenUi::sidebarDeleteAsksAndShowsItsRefusal()
{
    show();
    QTRY_VERIFY(banner(m_servers.last()));
    QTRY_VERIFY(state()->hasUser());
    QTRY_VERIFY(state()->newMediaTracker().isLoaded());
    const QString created = m_servers.first();
    selectByClick(created);
    QTRY_VERIFY(find(QStringLiteral("rightSidebar")));
    m_fixture.service().faults().failWith(kServersPath + u'/' + created, 403, R"({"message":"Only the creator can delete a server."})", 1);
    // Raises the sidebar's signal directly, which leaves out the button behind it and tests the
    // path from the signal to the confirmation.
    QVERIFY(QMetaObject::invokeMethod(find(QStringLiteral("rightSidebar")), "deleteServerRequested"));
    QTRY_VERIFY(find(QStringLiteral("confirmButton")));
    QVERIFY(find(QStringLiteral("question"))->property("text").toString().contains(QStringLiteral("Alder Hall")));
    // The question alone must not send anything: the DELETE is counted again after the
    // confirmation.
    QCOMPARE(m_fixture.service().requestLog().count("DELETE", kServersPath + u'/' + created), 0);
    QTRY_VERIFY(find(QStringLiteral("confirmButton"))->isVisible());
    click(find(QStringLiteral("confirmButton")));
    QTRY_COMPARE(m_fixture.service().requestLog().count("DELETE", kServersPath + u'/' + created), 1);
    QTRY_COMPARE(notificationShown(), QStringLiteral("Only the creator can delete a server."));
    QTRY_VERIFY(!find(QStringLiteral("confirmationDialogPage")));
    // A refused delete leaves the server selected, whereas a successful leave ends with nothing
    // selected.
    QCOMPARE(state()->selectedServerIdText(), created);
}

// Opens the dialog as the title bar does and returns its page once the entrance has finished. It
// returns null when no handler is registered, when no page appeared or when the entrance did not
// end in time, so the callers check the result.
QQuickItem *TestDashboardScreenUi::openAddServerMenu()
{
    if (!CustomTitleBar::instance().hasAddServerHandler())
        return nullptr;
    CustomTitleBar::instance().addServer();
    QQuickItem *page = find(QStringLiteral("addServerMenuPage"));
    if (!page)
        return nullptr;
    // Typed into once it has faded in.
    QObject *route = AppFrame::instance().overlayHost()->property("routes").toList().value(0).value<QObject *>();
    // The route's t runs up to 1 while the dialog fades in. The value is compared exactly, because
    // the end of the entrance is wanted and not merely a point near it.
    if (!QTest::qWaitFor([route] { return route && route->property("t").toReal() == 1.0; }))
        return nullptr;
    return page;
}

// Clicks into the named field and types once it has the focus. Key events go to the item with the
// active focus, so typing earlier would lose characters.
void TestDashboardScreenUi::typeInto(const QString &field, const QString &text)
{
    QQuickItem *input = findItemBelow(find(field), QStringLiteral("field"));
    QVERIFY(input);
    click(input);
    QTRY_VERIFY(input->hasActiveFocus());
    typeText(text);
}

void TestDashboardScreenUi::typeText(const QString &text)
{
    // One press and release for each character, sent to whatever has the focus, so a second call
    // continues the same text. Characters outside Latin-1 cannot be typed this way, because
    // toLatin1 turns them into 0.
    for (const QChar c : text)
        QTest::keyClick(m_view.get(), c.toLatin1());
}

// Reads a banner slot as notificationShown reads the dashboard's, but takes the slot from the
// caller, since the dialog has one of its own.
QString TestDashboardScreenUi::bannerShown(QQuickItem *slot) const
{
    const QList<QQuickItem *> cards = slot->childItems();
    return cards.isEmpty() ? QString() : cards.last()->property("message").toString();
}

void TestDashboardScreenUi::createEnablesAtFourCharactersAndPostsTheName()
{
    show();
    QTRY_VERIFY(banner(m_servers.last()));
    QTRY_VERIFY(state()->newMediaTracker().isLoaded());
    QQuickItem *page = openAddServerMenu();
    QVERIFY(page);
    QCOMPARE(findItemBelow(page, QStringLiteral("title"))->property("text").toString(), QStringLiteral("Add a Server"));
    QQuickItem *button = find(QStringLiteral("createServerButton"));
    typeInto(QStringLiteral("create_server_field"), QStringLiteral("abc"));
    QCOMPARE(button->property("buttonEnabled").toBool(), false);
    // A click on the disabled button with three characters must send nothing. The fourth character
    // enables it, and the name is then posted exactly as typed.
    click(button);
    QCOMPARE(m_fixture.service().requestLog().count("POST", kServersPath), 0);

    typeText(QStringLiteral("d"));
    QTRY_VERIFY(button->property("buttonEnabled").toBool());
    m_fixture.service().requestLog().clear();
    click(button);
    QTRY_COMPARE(m_fixture.service().requestLog().count("POST", kServersPath), 1);
    QCOMPARE(m_fixture.service().requestLog().matching("POST", kServersPath).first().body, QByteArray(R"({"server_name":"abcd"})"));
    QTRY_VERIFY(!find(QStringLiteral("addServerMenuPage")));
    QTRY_COMPARE(m_fixture.service().requestLog().count("GET", kServersPath), 1);
    QTRY_COMPARE(state()->servers()->rowCount(), m_servers.size() + 1);
    QVERIFY(!state()->addServerMenuOpen());
    // Removes every server that is not one of the shared three, because later tests compare the
    // number of rows with m_servers.
    for (const Server &server : state()->serverList()) {
        if (!m_servers.contains(server.id))
            m_fixture.service().state().servers.remove(server.id);
    }
}

void TestDashboardScreenUi::joinFormatsTheCodeAndShowsFailures_data()
{
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<QString>("message");
    // One row for each source of the message: a JSON answer's own text is shown as it is, and a
    // body that is not JSON gives the general message.
    QTest::newRow("400 with a message") << 400 << QByteArray(R"({"message":"Invalid invite code."})") << QStringLiteral("Invalid invite code.");
    QTest::newRow("500 with a text body") << 500 << QByteArray("upstream went away")
                                          << QStringLiteral("Something went terribly wrong. Please try again.");
}

void TestDashboardScreenUi::joinFormatsTheCodeAndShowsFailures()
{
    QFETCH(int, status);
    QFETCH(QByteArray, body);
    QFETCH(QString, message);
    show();
    QTRY_VERIFY(banner(m_servers.last()));
    QTRY_VERIFY(state()->newMediaTracker().isLoaded());
    QVERIFY(openAddServerMenu());
    click(find(QStringLiteral("tabRow1")));
    QTRY_VERIFY(find(QStringLiteral("join_server_field")));
    QQuickItem *button = find(QStringLiteral("joinServerButton"));
    // Dashes and spaces are dropped and letters become capitals, so this input leaves AB12CD3, one
    // short of the eight characters a code needs. Typing 4x then completes it with the 4, and the
    // x is dropped as a ninth.
    typeInto(QStringLiteral("join_server_field"), QStringLiteral("ab-12 cd3"));
    QCOMPARE(button->property("buttonEnabled").toBool(), false);
    typeText(QStringLiteral("4x"));
    QCOMPARE(state()->inviteCodeController()->text(), QStringLiteral("AB12CD34"));
    QCOMPARE(findItemBelow(find(QStringLiteral("join_server_field")), QStringLiteral("field"))->property("text").toString(),
             QStringLiteral("AB12CD34"));
    QTRY_VERIFY(button->property("buttonEnabled").toBool());

    const QString path = kServersPath + QStringLiteral("/join/AB12CD34");
    m_fixture.service().faults().failWith(path, status, body, 1);
    click(button);
    QTRY_COMPARE(m_fixture.service().requestLog().count("POST", path), 1);
    // The code travels in the path, so the request carries no body.
    QVERIFY(m_fixture.service().requestLog().matching("POST", path).first().body.isEmpty());

    // The message in the dialog's red banner, the dialog open with its input and its button back.
    QQuickItem *slot = find(QStringLiteral("addServerBannerSlot"));
    QTRY_COMPARE(bannerShown(slot), message);
    QCOMPARE(slot->childItems().last()->property("type").toInt(), int(NotificationType::Error));
    QVERIFY(slot->childItems().last()->isVisible());
    QVERIFY(find(QStringLiteral("addServerMenuPage")));
    QCOMPARE(state()->inviteCodeController()->text(), QStringLiteral("AB12CD34"));
    // The button stops loading after the failure, so the same code can be sent again without
    // typing it anew.
    QTRY_VERIFY(!find(QStringLiteral("joinServerButton"))->property("loading").toBool());
    // Not on the dashboard behind it.
    QCOMPARE(notificationShown(), QString());
    // The message goes away by itself, and the dialog has to stay open when it does.
    QTRY_COMPARE_WITH_TIMEOUT(bannerShown(slot), QString(), 10000);
    QVERIFY(find(QStringLiteral("addServerMenuPage")));
}

void TestDashboardScreenUi::addServerWhileOpenDoesNothing()
{
    show();
    QTRY_VERIFY(banner(m_servers.last()));
    QVERIFY(openAddServerMenu());
    typeInto(QStringLiteral("create_server_field"), QStringLiteral("Kept"));
    CustomTitleBar::instance().addServer();
    // One route means that the second call did not put another dialog on top, and the text below
    // shows that it did not reset the open one either.
    QCOMPARE(AppFrame::instance().overlayHost()->property("routes").toList().size(), 1);
    QCOMPARE(state()->newServerNameController()->text(), QStringLiteral("Kept"));

    // Escape closes it while nothing runs; opened again, it starts empty.
    QTest::keyClick(m_view.get(), Qt::Key_Escape);
    QTRY_VERIFY(!find(QStringLiteral("addServerMenuPage")));
    QVERIFY(!state()->addServerMenuOpen());
    QVERIFY(openAddServerMenu());
    QCOMPARE(state()->newServerNameController()->text(), QString());
    QCOMPARE(find(QStringLiteral("createServerButton"))->property("buttonEnabled").toBool(), false);
}

void TestDashboardScreenUi::heldCreateKeepsEscapeAndClosesOnlyItsOwnDialog()
{
    show();
    QTRY_VERIFY(banner(m_servers.last()));
    QTRY_VERIFY(state()->hasUser());
    QTRY_VERIFY(state()->newMediaTracker().isLoaded());
    // Only the create is held, not the list loads.
    FaultRule create;
    create.method = "POST";
    create.path = kServersPath;
    create.action = FaultRule::Action::Hold;
    create.times = 1;
    m_fixture.service().faults().add(create);
    QVERIFY(openAddServerMenu());
    typeInto(QStringLiteral("create_server_field"), QStringLiteral("Late Room"));
    QTRY_VERIFY(find(QStringLiteral("createServerButton"))->property("buttonEnabled").toBool());
    click(find(QStringLiteral("createServerButton")));
    // Waits until the service really holds the create, so that the keys and clicks below surely
    // happen while it is running.
    QTRY_COMPARE(m_fixture.service().heldAnswers(), 1);
    QVERIFY(find(QStringLiteral("createServerButton"))->property("loading").toBool());

    // Escape while it runs is taken and keeps the dialog.
    QTest::keyClick(m_view.get(), Qt::Key_Escape);
    QVERIFY(find(QStringLiteral("addServerMenuPage")));
    QCOMPARE(AppFrame::instance().overlayHost()->property("routes").toList().size(), 1);
    // A route that is closing stays in the tree until its exit has run, so finding the page is not
    // enough: the flag shows that Escape did not start a close.
    QVERIFY(!AppFrame::instance().overlayHost()->property("routes").toList().first().value<QObject *>()->property("closing").toBool());

    // The close button still closes it.
    click(findItemBelow(find(QStringLiteral("addServerMenuPage")), QStringLiteral("closeButton")));
    QTRY_VERIFY(!find(QStringLiteral("addServerMenuPage")));
    QVERIFY(!state()->addServerMenuOpen());

    // Another dialog is on top when the reply comes: it stays, and so does the dashboard.
    QCOMPARE(openBannerMenu(m_servers.at(1)), QStringList{QStringLiteral("Leave Server")});
    click(find(QStringLiteral("menuRow0")));
    QTRY_VERIFY(find(QStringLiteral("confirmationDialogPage")));
    // Counted just before the release, so the next GET of the list can only come from the create's
    // late answer.
    const qsizetype lists = m_fixture.service().requestLog().count("GET", kServersPath);
    m_fixture.service().releaseHeldAnswers();
    QTRY_COMPARE(m_fixture.service().requestLog().count("GET", kServersPath), lists + 1);
    QTRY_COMPARE(state()->servers()->rowCount(), m_servers.size() + 1);
    QVERIFY(find(QStringLiteral("confirmationDialogPage")));
    // The late answer may close only its own dialog, which is already gone. Closing whatever is on
    // top would show here as a route on its way out.
    QVERIFY(!AppFrame::instance().overlayHost()->property("routes").toList().first().value<QObject *>()->property("closing").toBool());
    QVERIFY(find(QStringLiteral("dashboardScreen"))->isVisible());
    click(find(QStringLiteral("cancelButton")));
    QTRY_VERIFY(!find(QStringLiteral("confirmationDialogPage")));
    for (const Server &server : state()->serverList()) {
        if (!m_servers.contains(server.id))
            m_fixture.service().state().servers.remove(server.id);
    }
}

// One factor below 1 and one above, so that a layer drawn at the wrong scale shows up both as too
// large and as too small.
void TestDashboardScreenUi::layersRenderAtTheZoom_data()
{
    QTest::addColumn<double>("zoom");
    QTest::newRow("0.7") << 0.7;
    QTest::newRow("1.5") << 1.5;
}

// A layer drawn at scale 1 inside the zoomed content is scaled up with it and comes out soft:
// every layer there is drawn at the zoom times the device pixel ratio.
void TestDashboardScreenUi::layersRenderAtTheZoom()
{
    QFETCH(double, zoom);
    show();
    m_view->rootObject()->setProperty("factor", zoom);
    QTRY_VERIFY(banner(m_servers.first()));
    // The picture and the drawn selection are waited for, because their layers do not exist before
    // and would be left out of the walk.
    QTRY_VERIFY(findItemBelow(banner(m_servers.first()), QStringLiteral("bannerImage")));
    selectByClick(m_servers.first());
    QTRY_VERIFY(banner(m_servers.first())->property("selectionDrawn").toBool());
    const qreal ratio = m_view->effectiveDevicePixelRatio();
    QStringList layers;
    const std::function<void(QQuickItem *)> visit = [&](QQuickItem *item) {
        // A graphical effect's own passes are its business: it is drawn from a layer of ours.
        if (item->inherits("QQuickShaderEffect"))
            return;
        auto *layer = item->property("layer").value<QObject *>();
        if (layer && layer->property("enabled").toBool() && item->width() > 0 && item->height() > 0) {
            // An item of 100 x 40 at a zoom of 1.5 and a pixel ratio of 2 needs a texture of 300 x
            // 120. One pixel of difference is allowed for rounding to whole texels.
            const QSizeF wanted = item->size() * zoom * ratio;
            const QSizeF texture = layer->property("textureSize").toSizeF();
            layers.append(QString::fromLatin1(item->metaObject()->className()));
            QVERIFY2(qAbs(texture.width() - wanted.width()) <= 1 && qAbs(texture.height() - wanted.height()) <= 1,
                     qPrintable(QStringLiteral("%1 %2: %3x%4 for %5x%6")
                                    .arg(QString::fromLatin1(item->metaObject()->className()), item->objectName())
                                    .arg(texture.width()).arg(texture.height()).arg(wanted.width()).arg(wanted.height())));
        }
        for (QQuickItem *child : item->childItems())
            visit(child);
    };
    visit(m_view->rootObject());
    // A failed check in the lambda returns only from that call of the lambda, so the test has to
    // ask whether one failed before it goes on.
    if (QTest::currentTestFailed())
        return;
    // The banners' faces and the selected banner's blurred picture at least.
    QVERIFY2(layers.size() >= m_servers.size() + 1, qPrintable(layers.join(u", ")));
}

void TestDashboardScreenUi::answerClosesTheDialogWhateverItsEntrance_data()
{
    QTest::addColumn<bool>("join");
    QTest::addColumn<bool>("maximized");
    QTest::addColumn<bool>("duringEntrance");
    // Two values for each of the three columns give eight rows, so every way of answering is tried
    // with both dialogs and both window sizes.
    for (const bool join : {false, true}) {
        for (const bool maximized : {false, true}) {
            for (const bool during : {true, false}) {
                QTest::addRow("%s, %s, answer %s", join ? "join" : "create", maximized ? "maximized" : "1280 x 720",
                              during ? "during the entrance" : "after it")
                    << join << maximized << during;
            }
        }
    }
}

// The service's answer closes the dialog's own route and reloads the list, whether it comes
// while the dialog is still fading in (seconds under a software renderer) or after.
void TestDashboardScreenUi::answerClosesTheDialogWhateverItsEntrance()
{
    QFETCH(bool, join);
    QFETCH(bool, maximized);
    QFETCH(bool, duringEntrance);
    show();
    if (maximized) {
        // The root item has a fixed size of 1280 x 720 in kScreen. This mode makes it follow the
        // window, so that the dialog is laid out for the maximized size.
        m_view->setResizeMode(QQuickView::SizeRootObjectToView);
        m_view->showMaximized();
        QTRY_VERIFY(m_view->windowStates().testFlag(Qt::WindowMaximized));
    }
    QTRY_VERIFY(banner(m_servers.last()));
    QTRY_VERIFY(state()->newMediaTracker().isLoaded());
    // A success with nothing but the keys the service sends.
    const QString path = join ? kServersPath + QStringLiteral("/join/AB12CD34") : kServersPath;
    // The service's own handling is skipped, so no server is created or joined and nothing has to
    // be removed afterwards. The rule is set after the list has loaded, so for the create the next
    // request on this path is the POST.
    m_fixture.service().faults().failWith(path, 200,
                                          join ? QByteArray(R"({"message":"Joined server."})")
                                               : QByteArray(R"({"message":"Server created.","server_id":"srv-new-22"})"),
                                          1);
    const qsizetype lists = m_fixture.service().requestLog().count("GET", kServersPath);

    CustomTitleBar::instance().addServer();
    QQuickItem *page = find(QStringLiteral("addServerMenuPage"));
    QVERIFY(page);
    QPointer<QObject> route = AppFrame::instance().overlayHost()->property("routes").toList().value(0).value<QObject *>();
    QVERIFY(route);
    // The entrance held where it is, so the answer surely comes before it has run.
    AnimationController *entrance = nullptr;
    // The entrance is found as the running controller among the route's children. It has to be
    // looked for right after opening, which is why openAddServerMenu, which waits for the end, is
    // not used here.
    for (QObject *child : route->children()) {
        if (auto *controller = qobject_cast<AnimationController *>(child); controller && controller->isRunning())
            entrance = controller;
    }
    QVERIFY(entrance);
    // Stopping the controller freezes t below 1, so the answer is bound to come before the
    // entrance has ended, however fast the machine is. In the other rows the test waits for the
    // end.
    if (duringEntrance)
        entrance->stop();
    else
        QTRY_COMPARE(route->property("t").toReal(), 1.0);
    auto *dialog = page->property("dialog").value<QObject *>();
    QVERIFY(dialog);
    if (join) {
        // The text and the valid flag are set directly, because a dialog held in its entrance is
        // not ready for typing. The action is then called by name for the same reason.
        state()->inviteCodeController()->setText(QStringLiteral("AB12CD34"));
        dialog->setProperty("joinValid", true);
    } else {
        state()->newServerNameController()->setText(QStringLiteral("Late Room"));
        dialog->setProperty("createValid", true);
    }
    QVERIFY(QMetaObject::invokeMethod(dialog, join ? "join" : "create"));
    QTRY_COMPARE(m_fixture.service().requestLog().count("POST", path), 1);

    // The route must be destroyed, not just closing, even where its entrance never finished.
    QTRY_VERIFY_WITH_TIMEOUT(!route, 10000);
    QVERIFY(!find(QStringLiteral("addServerMenuPage")));
    QVERIFY(!state()->addServerMenuOpen());
    QTRY_COMPARE(m_fixture.service().requestLog().count("GET", kServersPath), lists + 1);
}

// The test class is declared in this source file, so the moc output is included below, after the
// class is complete.
QTEST_MAIN(TestDashboardScreenUi)
#include "tst_dashboard_screen_ui.moc"
