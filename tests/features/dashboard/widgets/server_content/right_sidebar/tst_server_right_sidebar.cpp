/*
 * Shows the dashboard in a window, selects one of three prepared servers and checks what the right
 * sidebar draws by looking items up by object name. initTestCase signs one user in and fills the
 * service's records once for all tests, so the network banner test takes its banner off the server
 * again. Around each test, init clears stored cookies, images, faults and the request log, and
 * cleanup closes the window. A test calls show() first and then select(), which waits for the
 * sidebar to slide in and its data to load; later checks still poll where the scene needs more
 * turns of the event loop.
 */
#include <QImage>
#include <QPointer>
#include <QQuickItem>
#include <QQuickView>
#include <QTemporaryDir>
#include <QTest>
#include <QUuid>
#include <QDir>
#include <QtQml/qqmlextensionplugin.h>

#include <algorithm>
#include <memory>

#include "core/frame/app_frame.h"
#include "features/dashboard/screens/dashboard_screen_state.h"
#include "features/dashboard/services/seen_media/file_seen_media_storage.h"
#include "features/dashboard/utils/new_media/new_media_tracker.h"
#include "shared/services/images/image_loader.h"
#include "shared/services/secure_storage.h"
#include "shared/widgets/controlled_gif_image/controlled_gif_image.h"
#include "support/dashboard_scene.h"
#include "support/service_fixture.h"
#include "support/visual_tree.h"

// A statically linked QML plugin has to be named in the executable, or the linker may drop it and
// the engine cannot find its types.
Q_IMPORT_QML_PLUGIN(CorvalenPlugin)

namespace {

// Searches the item and everything below it. isVisible() also takes the parents into account, so a
// text inside a hidden parent does not count. An item without a text property reads as an empty
// string, so the text looked for must not be empty.
bool showsText(QQuickItem *item, const QString &text)
{
    if (item->isVisible() && item->property("text").toString() == text)
        return true;
    const QList<QQuickItem *> children = item->childItems();
    return std::any_of(children.cbegin(), children.cend(), [&](QQuickItem *child) { return showsText(child, text); });
}

// The tests that need a dashboard without an assets cookie make the service fail on this path.
const QString kAssetsCookiePath = QStringLiteral("/secure/assets/cloudfront-signed-cookie");

} // namespace

// The right sidebar of the selected server against the local service: the member list's
// sections in the dashboard's order with the creator's crown, the title by role and by banner,
// and the storage footer's bar.
class TestServerRightSidebar : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();

    void adminsFirstInTheDashboardsOrder();
    void withoutAdminsTheListStartsWithTheMembers();
    void settingsButtonByRole_data();
    void settingsButtonByRole();
    void networkBannerWaitsForTheAssetsCookie();
    void localBannerShowsWithoutACookie();
    void storageBarLeavesOnePixelBetweenPills();

private:
    void show();
    void select(const QString &serverId);
    // Reads m_view, so it can be called only after show().
    QQuickItem *find(const QString &name) const { return findItemBelow(m_view->contentItem(), name); }
    DashboardScreenState *state() const { return dashboardOf(*m_view); }
    // The list's rows from the top: headings as their text, tiles as their username.
    QStringList listRows() const;
    void screenshot(const QString &name) const;

    // Declared before the window, so it is destroyed after it: members go in reverse order.
    ServiceFixture m_fixture;
    std::unique_ptr<QQuickView> m_view;
    QTemporaryDir m_files;
    QString m_userId;
    // Created by the signed-in user, with one more admin and one plain member.
    QString m_trio;
    // The signed-in user is a plain member here, not an admin.
    QString m_member;
    // Has two members and no admin at all.
    QString m_quiet;
};

void TestServerRightSidebar::initTestCase()
{
    m_fixture.start();
    LocalService &service = m_fixture.service();
    m_userId = service.addUser(QStringLiteral("ada@corvalen.test"), QStringLiteral("Ada"), QStringLiteral("correct horse"));
    const QString b = service.addUser(QStringLiteral("ben@corvalen.test"), QStringLiteral("Ben"), QStringLiteral("correct horse"));
    const QString c = service.addUser(QStringLiteral("cy@corvalen.test"), QStringLiteral("Cyra"), QStringLiteral("correct horse"));
    // Both ids go into the member lists below, so an empty one stops the setup here.
    QVERIFY(!b.isEmpty() && !c.isEmpty());
    m_fixture.signIn(QStringLiteral("ada@corvalen.test"), QStringLiteral("correct horse"));
    ServiceContext &context = service.state();

    // create() already enters the creator as a member and an admin. That is why only Cyra is added
    // to the admins and the list still counts two.
    ServerRecord &trio = context.servers.create(QStringLiteral("Film Club"), m_userId);
    trio.members.append({b, wire_time::now()});
    trio.members.append({c, wire_time::now()});
    trio.admins.append(c);
    m_trio = trio.id;

    ServerRecord &member = context.servers.create(QStringLiteral("Field Recordings"), c);
    member.members.append({m_userId, wire_time::now()});
    m_member = member.id;

    ServerRecord &quiet = context.servers.create(QStringLiteral("Quiet Room"), b);
    quiet.members.append({m_userId, wire_time::now()});
    // Takes out the creator's own admin entry, which leaves the list without an Admins section.
    quiet.admins.clear();
    m_quiet = quiet.id;

    // Storage of every kind in the trio's server, and an upload not yet verified.
    const struct { const char *context; const char *type; qint64 bytes; bool ready; } items[] = {
        {"server-video", "video/mp4", 600LL * 1024 * 1024, true},
        {"server-image", "image/png", 900LL * 1024 * 1024, true},
        {"server-audio", "audio/mpeg", 1200LL * 1024 * 1024, true},
        {"server-image", "image/png", 300LL * 1024 * 1024, false},
    };
    for (const auto &item : items) {
        MediaRecord media;
        media.id = QUuid::createUuid().toString(QUuid::WithoutBraces);
        media.serverId = trio.id;
        media.createdBy = m_userId;
        media.contentType = QLatin1String(item.type);
        media.mediaContext = QLatin1String(item.context);
        media.originalFilename = QStringLiteral("file");
        media.fileSizeBytes = item.bytes;
        media.uploadDate = wire_time::now();
        // A pending upload counts as reserved storage: it gets a pill of its own in the bar and is
        // not added to the images.
        media.status = item.ready ? MediaRecord::Status::Ready : MediaRecord::Status::Pending;
        // The key contains the media id, so the id has to be set before this line.
        media.s3Key = QStringLiteral("media/server/%1/%2/file").arg(trio.id, media.id);
        context.media.add(std::move(media));
    }
}

void TestServerRightSidebar::init()
{
    // Everything that outlives a window is reset here, so no test sees what an earlier one loaded.
    ImageLoader::clear();
    // A cookie left in the storage would let the next dashboard fetch a banner from the network.
    // Both removals are awaited, so they are done before show() runs.
    awaitTask(SecureStorage::instance().remove(DashboardScreenState::assetsCookieHeaderKey));
    awaitTask(SecureStorage::instance().remove(DashboardScreenState::assetsCookieExpirationKey));
    QFile::remove(FileSeenMediaStorage::filePath(m_userId));
    // Faults go before the log: a test plans its own answers afterwards, and its request counts
    // start from zero.
    m_fixture.service().faults().clear();
    m_fixture.service().requestLog().clear();
}

// Also runs after a failed test. Held answers are let go first, so that no request is still
// waiting when the window closes.
void TestServerRightSidebar::cleanup()
{
    m_fixture.service().releaseHeldAnswers();
    closeDashboard(m_view);
}

void TestServerRightSidebar::show()
{
    m_view = showDashboard();
    QVERIFY(m_view);
}

// Returns once the sidebar stands still and is filled, so tests can read positions and rows after
// it. The server needs at least one member, or the last wait runs into its timeout.
void TestServerRightSidebar::select(const QString &serverId)
{
    state()->selectServer(serverId);
    QTRY_VERIFY(find(QStringLiteral("rightSidebar")));
    // Slid in.
    QQuickItem *sidebar = find(QStringLiteral("rightSidebar"));
    // The right edge of the sidebar, in scene coordinates, has to meet the right edge of the
    // window.
    QTRY_COMPARE(sidebar->mapToScene(QPointF(sidebar->width(), 0)).x(), qreal(m_view->width()));
    QTRY_VERIFY(!state()->selectedServer()->mediaLoading());
    QTRY_VERIFY(state()->selectedServer()->members()->rowCount() > 0);
}

// Collects the visible delegates with a sort key from their position and returns their texts in
// that order. The list is empty while the view does not exist, so a polling comparison simply
// tries again.
QStringList TestServerRightSidebar::listRows() const
{
    auto *view = qobject_cast<QQuickItem *>(find(QStringLiteral("membersListView")));
    QQuickItem *content = view ? view->property("contentItem").value<QQuickItem *>() : nullptr;
    if (!content)
        return {};
    QList<QPair<qreal, QString>> rows;
    for (QQuickItem *child : content->childItems()) {
        if (!child->isVisible())
            continue;
        // A tile is keyed 10 px below its top and a heading 1 px above its bottom, so space at the
        // top of a heading does not matter. A heading from 0 to 20 gets 19 and a tile starting at
        // 20 gets 30.
        if (child->objectName().startsWith(u"memberTile_"))
            rows.append({child->y() + 10, findItemBelow(child, QStringLiteral("username"))->property("text").toString()});
        else if (child->objectName().endsWith(u"Heading"))
            rows.append({child->y() + child->height() - 1, findItemBelow(child, QStringLiteral("headingText"))->property("text").toString()});
    }
    // childItems() follows the stacking order, which need not be the order on screen.
    std::sort(rows.begin(), rows.end(), [](const auto &a, const auto &b) { return a.first < b.first; });
    QStringList texts;
    for (const auto &row : rows)
        texts.append(row.second);
    return texts;
}

// For a look by eye only: the picture goes to the temporary directory and is compared with
// nothing. A later run writes over the same name.
void TestServerRightSidebar::screenshot(const QString &name) const
{
    m_view->grabWindow().save(QDir::temp().filePath(QStringLiteral("h40-") + name + QStringLiteral(".png")));
}

void TestServerRightSidebar::adminsFirstInTheDashboardsOrder()
{
    show();
    select(m_trio);
    // Each heading carries the number of its own section, and an admin is not listed a second time
    // under the members.
    QTRY_COMPARE(listRows(), (QStringList{QStringLiteral("Admins — 2"), QStringLiteral("Ada"), QStringLiteral("Cyra"),
                                          QStringLiteral("Members — 1"), QStringLiteral("Ben")}));
    int crowns = 0;
    for (const QString &id : {m_userId}) {
        QQuickItem *tile = find(QStringLiteral("memberTile_") + id);
        QQuickItem *crown = findItemBelow(tile, QStringLiteral("crown"));
        QVERIFY(crown->isVisible());
        // Centred over the avatar, overlapping its top edge by 2 px.
        QQuickItem *avatar = findItemBelow(tile, QStringLiteral("avatar"));
        // Crown and avatar are both mapped into the tile, so their edges can be compared even if
        // they have different parents.
        const QRectF crownBox = crown->mapRectToItem(tile, QRectF(0, 0, crown->width(), crown->height()));
        const QRectF avatarBox = avatar->mapRectToItem(tile, QRectF(0, 0, avatar->width(), avatar->height()));
        QCOMPARE(crownBox.center().x(), avatarBox.center().x());
        QCOMPARE(crownBox.bottom() - avatarBox.top(), 2.0);
        ++crowns;
    }
    auto *view = find(QStringLiteral("membersListView"));
    QQuickItem *content = view->property("contentItem").value<QQuickItem *>();
    // The other tiles may have no crown item or a hidden one. Cyra is among them, so the crown
    // follows the creator and not the admin role.
    for (QQuickItem *child : content->childItems()) {
        if (child->objectName().startsWith(u"memberTile_") && child->objectName() != QStringLiteral("memberTile_") + m_userId) {
            const QQuickItem *crown = findItemBelow(child, QStringLiteral("crown"));
            QVERIFY(!crown || !crown->isVisible());
        }
    }
    QCOMPARE(crowns, 1);
    screenshot(QStringLiteral("sidebar-admins"));
}

void TestServerRightSidebar::withoutAdminsTheListStartsWithTheMembers()
{
    show();
    select(m_quiet);
    // Ben created the server and comes before Ada, so the names are not sorted by the alphabet.
    QTRY_COMPARE(listRows(), (QStringList{QStringLiteral("Members — 2"), QStringLiteral("Ben"), QStringLiteral("Ada")}));
    // No gap for the missing admins: the heading sits at the list's inset.
    QQuickItem *heading = find(QStringLiteral("membersHeading"));
    QCOMPARE(findItemBelow(heading, QStringLiteral("headingText"))->y(), 0.0);
}

void TestServerRightSidebar::settingsButtonByRole_data()
{
    QTest::addColumn<bool>("admin");
    QTest::addColumn<QString>("tooltip");
    QTest::newRow("admin") << true << QStringLiteral("Server Settings");
    QTest::newRow("member") << false << QStringLiteral("Admins Only");
}

void TestServerRightSidebar::settingsButtonByRole()
{
    QFETCH(bool, admin);
    QFETCH(QString, tooltip);
    show();
    // The same user in both rows: an admin in the first server, a plain member in the second.
    select(admin ? m_trio : m_member);
    QCOMPARE(state()->selectedServer()->currentUserIsAdmin(), admin);
    QQuickItem *button = findItemBelow(find(QStringLiteral("serverTitle")), QStringLiteral("serverSettingsButton"));
    QTRY_VERIFY(button);
    const QPoint centre = button->mapToScene(QPointF(8, 8)).toPoint();
    // From outside the button in: the first move into a fresh window only enters it.
    QTest::mouseMove(m_view.get(), centre - QPoint(30, 0));
    QTest::mouseMove(m_view.get(), centre);
    QTRY_COMPARE(m_view->cursor().shape(), admin ? Qt::PointingHandCursor : Qt::ArrowCursor);
    // The tooltip shows at once, left of the icon.
    QQuickItem *overlay = AppFrame::instance().overlayHost();
    QTRY_VERIFY(showsText(overlay, tooltip));
    screenshot(admin ? QStringLiteral("title-admin") : QStringLiteral("title-member"));
    // Both rows click. The member's click must open nothing, which the count of routes shows.
    QTest::mouseClick(m_view.get(), Qt::LeftButton, {}, centre);
    const QVariantList routes = overlay->property("routes").toList();
    QCOMPARE(routes.size(), admin ? 1 : 0);
    if (admin) {
        QTRY_VERIFY(find(QStringLiteral("serverSettingsDialog")));
        QObject *route = routes.first().value<QObject *>();
        QTRY_COMPARE(route->property("t").toReal(), 1.0);
        screenshot(QStringLiteral("server-settings-dialog"));
    }
}

void TestServerRightSidebar::networkBannerWaitsForTheAssetsCookie()
{
    // The banner on the CDN, but no assets cookie to fetch it with.
    LocalService &service = m_fixture.service();
    ServerRecord *server = service.state().servers.byId(m_member);
    MediaRecord media;
    media.id = QUuid::createUuid().toString(QUuid::WithoutBraces);
    media.serverId = server->id;
    media.createdBy = m_userId;
    media.contentType = QStringLiteral("image/png");
    media.mediaContext = QStringLiteral("server-banner");
    media.originalFilename = QStringLiteral("k.png");
    media.fileSizeBytes = 10;
    media.uploadDate = wire_time::now();
    media.status = MediaRecord::Status::Ready;
    media.s3Key = QStringLiteral("media/banners/") + server->id + QStringLiteral("/k.png");
    // The picture is really there, so a request for it would succeed. The empty log below then
    // means that it was not asked for. The key is read here, before the next line moves the record
    // away.
    service.state().blobs.put(media.s3Key, QByteArray("not fetched"), "image/png");
    server->bannerMediaId = service.state().media.add(std::move(media)).id;
    // With the stored cookie removed in init() and this request failing, the dashboard has no
    // cookie at all.
    service.faults().failWith(kAssetsCookiePath, 500, R"({"message":"no"})");

    show();
    select(m_member);
    // The address is known, so the plain title bar below comes from the missing cookie and not
    // from a missing banner.
    QVERIFY(state()->selectedServer()->bannerUrl().startsWith(u"https://"));
    QQuickItem *title = find(QStringLiteral("serverTitle"));
    QCOMPARE(title->height(), 55.0);
    QVERIFY(find(QStringLiteral("barBorder"))->isVisible());
    QVERIFY(!find(QStringLiteral("bannerImage")));
    QCOMPARE(service.requestLog().count("GET", QStringLiteral("/media/banners/") + m_member + QStringLiteral("/k.png")), 0);
    // The record is shared by the tests, and a banner left on it would change the title of this
    // server for the later ones.
    server->bannerMediaId.reset();
}

void TestServerRightSidebar::localBannerShowsWithoutACookie()
{
    // 450 / 200 = 2.25, the same ratio that the title box takes when it shows a banner.
    QImage picture(450, 200, QImage::Format_RGB32);
    picture.fill(QColor(0x30, 0x80, 0xC0));
    const QString path = m_files.filePath(QStringLiteral("banner.png"));
    QVERIFY(picture.save(path));
    // The same failure as for the network banner, but a file on this machine needs no cookie.
    m_fixture.service().faults().failWith(kAssetsCookiePath, 500, R"({"message":"no"})");
    show();
    select(m_trio);
    state()->updateServerBanner(m_trio, path);
    QTRY_COMPARE(state()->selectedServer()->bannerUrl(), path);
    QQuickItem *title = find(QStringLiteral("serverTitle"));
    // Polled, because the title need not have its new height as soon as the address has changed.
    QTRY_COMPARE(title->height(), title->width() / 2.25);
    auto *image = qobject_cast<ControlledGifImage *>(find(QStringLiteral("bannerImage")));
    QVERIFY(image);
    QTRY_COMPARE(image->status(), ControlledGifImage::Status::Ready);
    QVERIFY(!find(QStringLiteral("barBorder"))->isVisible());
    // The shade reaches 1 px below the box.
    QQuickItem *shade = find(QStringLiteral("bannerShade"));
    QCOMPARE(shade->height(), 66.0);
    QCOMPARE(shade->mapToItem(title, QPointF(0, shade->height())).y(), title->height() + 1);
    screenshot(QStringLiteral("title-banner"));
}

void TestServerRightSidebar::storageBarLeavesOnePixelBetweenPills()
{
    show();
    select(m_trio);
    // The figure counts used and reserved together: 600 + 900 + 1200 + 300 = 3000 MB, and 3000 /
    // 1024 = 2.93 GB.
    QTRY_VERIFY(state()->selectedServer()->hasStorage());
    // 600 MB + 900 MB + 1200 MB of 5 GB in use, 300 MB reserved.
    QTRY_COMPARE(find(QStringLiteral("storageFigure"))->property("text").toString(), QStringLiteral("2.93 GB / 5.00 GB"));
    QQuickItem *bar = find(QStringLiteral("storageBar"));
    QList<QQuickItem *> pills;
    // The pills are numbered without gaps, so the first missing number ends the search.
    for (int i = 0; QQuickItem *pill = findItemBelow(bar, QStringLiteral("storagePill") + QString::number(i)); ++i)
        pills.append(pill);
    // One each for video, images and audio, and one for the pending upload.
    QCOMPARE(pills.size(), 4);
    double drawn = 0;
    for (int i = 0; i < pills.size(); ++i) {
        drawn += pills[i]->width();
        if (i > 0)
            QCOMPARE(pills[i]->x() - (pills[i - 1]->x() + pills[i - 1]->width()), 1.0);
    }
    QCOMPARE(pills.first()->x(), 0.0);
    // Four pills have three gaps of 1 px, which are taken off before the rest is shared out. In a
    // bar 203 px wide, 200 * 3000 / 5120 = 117.2 px would be filled.
    QCOMPARE(drawn, (bar->width() - 3) * (3000.0 / 5120));
    // Hovering over the bar brings up the breakdown, which is drawn in the overlay like the
    // tooltips.
    QTest::mouseMove(m_view.get(), bar->mapToScene(QPointF(20, 2)).toPoint());
    QQuickItem *overlay = AppFrame::instance().overlayHost();
    QTRY_VERIFY(findItemBelow(overlay, QStringLiteral("uploadingRow")));
    QTRY_COMPARE(findItemBelow(findItemBelow(overlay, QStringLiteral("uploadingRow")), QStringLiteral("legendText"))->property("text").toString(),
                 QStringLiteral("1 Uploading - 300.0 MB"));
    // Only for the picture: the grow-in ends.
    QTest::qWait(400);
    screenshot(QStringLiteral("storage-breakdown"));
}

QTEST_MAIN(TestServerRightSidebar)
#include "tst_server_right_sidebar.moc"
