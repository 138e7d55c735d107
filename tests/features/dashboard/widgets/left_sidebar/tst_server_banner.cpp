/*
 * Shows one ServerBanner in a real window and checks its look and its clicks through the
 * properties of items found by object name. initTestCase() starts a local service, names it as the
 * CDN host and trusts its certificate authority before a scene exists. Each test then calls show()
 * for a new scene, changes the banner through the root's `banner` alias, and reads clicks back
 * from the root. Image requests are judged from the service's log, and cleanup() drops the scene.
 */
#include <QColor>
#include <QFile>
#include <QQuickItem>
#include <QQuickView>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QtQml/qqmlextensionplugin.h>

#include <chrono>
#include <memory>

#include "support/image_fixtures.h"
#include "local_service.h"
#include "shared/services/app_hosts.h"
#include "shared/services/app_services.h"
#include "shared/services/images/image_loader.h"
#include "support/qml_view.h"
#include "support/scene_points.h"
#include "support/service_ca.h"
#include "support/visual_tree.h"

using namespace std::chrono_literals;

// Keeps the static plugin linked in, so that `ServerBanner` resolves when kBanner is built.
Q_IMPORT_QML_PLUGIN(CorvalenPlugin)

// A server banner in a real window: the image and its assets cookie, the name, the selection
// look, the name tooltip and the new-media badges.
class TestServerBanner : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    // Runs before each test and data row, so that the exact request count in the cookie test does
    // not lean on images an earlier test loaded.
    void init() { ImageLoader::clear(); }
    void cleanup() { m_view.reset(); }
    void signedBannerWaitsForTheAssetsCookie();
    void nameOrImage_data();
    void nameOrImage();
    void selectionFramesBlursAndDisablesTheTooltip();
    void badgesCountAndClickLikeTheCard();

private:
    QQuickItem *show(const QByteArray &qml);
    // Null when no item has the name. Tests use that as a result too: without an image to show
    // there is no `bannerImage` item.
    QQuickItem *find(const QString &name) const;
    QString assetsCookieHeader();

    AppServices m_services;
    // Holds the authority's certificate and the banner files the tests write, and removes them
    // when the test object goes.
    QTemporaryDir m_dir;
    LocalService m_service;
    std::unique_ptr<QQuickView> m_view;
};

namespace {

// The height alone sets the size: 96 high gives 96 * 2.25 = 216 wide. URL, cookie and counts are
// left unset, so a test starts from a banner that shows its name and has no badges.
const char *const kBanner = R"(Item {
    width: 320; height: 200
    property int taps: 0
    property var secondaryAt: null
    property alias banner: banner
    ServerBanner {
        id: banner
        objectName: "banner"
        x: 20; y: 20
        height: 96
        serverName: "Night Owls Photography Club"
        accentColour: "#3BA55C"
        onTap: parent.taps++
        onSecondaryTapUp: (at) => parent.secondaryAt = at
    }
})";

}  // namespace

// The service starts first because the host name and the certificate are taken from it. If a check
// fails here, Qt Test runs none of the test functions.
void TestServerBanner::initTestCase()
{
    QVERIFY(m_service.start());
    qputenv("CORVALEN_CDN_HOST", m_service.cdnHost().toUtf8());
    QVERIFY(trustServiceCa(m_service, m_dir.filePath("ca.pem")));
}

// Null when the QML does not build or the window is not exposed in time. Waiting for exposure
// matters because the tests send mouse events to the window and wait on its animations.
QQuickItem *TestServerBanner::show(const QByteArray &qml)
{
    m_view = createQmlView(qml);
    if (!m_view)
        return nullptr;
    m_view->setColor(Qt::black);
    m_view->show();
    return QTest::qWaitForWindowExposed(m_view.get()) ? m_view->rootObject() : nullptr;
}

QQuickItem *TestServerBanner::find(const QString &name) const
{
    return findItemBelow(m_view->contentItem(), name);
}

// Turns the signer's Set-Cookie lines into one Cookie header. Each line is cut at its first
// semicolon, which drops the attributes: `a=1; Path=/x` and `b=2; Path=/x` become `a=1; b=2`. The
// cookies cover `/assets/` and are issued for one hour.
QString TestServerBanner::assetsCookieHeader()
{
    QStringList pairs;
    for (const QByteArray &setCookie : m_service.state().signer.issue("/assets/", {"/assets/"}, 1h).setCookieHeaders)
        pairs.append(QString::fromUtf8(setCookie.left(setCookie.indexOf(';'))));
    return pairs.join(QStringLiteral("; "));
}

void TestServerBanner::signedBannerWaitsForTheAssetsCookie()
{
    const QString key = QStringLiteral("assets/banners/owls.png");
    m_service.state().blobs.put(key, ImageFixtures::png(64, 28, Qt::magenta), "image/png");
    QQuickItem *root = show(kBanner);
    QVERIFY(root);
    QObject *banner = root->property("banner").value<QObject *>();
    banner->setProperty("bannerUrl", m_service.baseUrl() + QLatin1Char('/') + key + QStringLiteral("?Expires=4102444800&Signature=abc"));

    // The URL is known but the cookie is not: the name stands in, no image item is made and no
    // request goes out. The tooltip is off because the name is already on view.
    QVERIFY(find("bannerName")->isVisible());
    QVERIFY(!find("bannerImage"));
    QVERIFY(!find("nameTooltip")->property("tooltipEnabled").toBool());
    QCOMPARE(m_service.requestLog().count("GET", QLatin1Char('/') + key), 0);

    // The cookie's arrival alone has to start the load, as the URL is not set again.
    banner->setProperty("cookieHeader", assetsCookieHeader());
    QTRY_VERIFY(find("bannerImage"));
    QTRY_COMPARE_WITH_TIMEOUT(find("bannerImage")->property("status").toInt(), 1, 10000);  // Ready
    QVERIFY(!find("bannerName")->isVisible());
    QVERIFY(find("nameTooltip")->property("tooltipEnabled").toBool());

    const QList<LoggedRequest> gets = m_service.requestLog().matching("GET", QLatin1Char('/') + key);
    // One request in all, so neither the wait for the cookie nor the change from name to image
    // fetched the picture twice.
    QCOMPARE(gets.size(), 1);
    const QByteArray cookie = gets.first().header("Cookie");
    for (const char *name : {"CloudFront-Policy=", "CloudFront-Signature=", "CloudFront-Key-Pair-Id="})
        QVERIFY2(cookie.contains(name), cookie.constData());
    // The cookies are the only credentials sent: no authorization header goes to the asset host.
    QVERIFY(!gets.first().hasHeader("Authorization"));
}

void TestServerBanner::nameOrImage_data()
{
    QTest::addColumn<QString>("url");
    QTest::addColumn<bool>("withCookie");
    QTest::addColumn<bool>("showsName");
    // Blank and missing URLs show the name even with a cookie at hand; a local file shows its
    // image without one.
    QTest::newRow("spaces") << QStringLiteral("   ") << true << true;
    QTest::newRow("none") << QString() << true << true;
    QTest::newRow("local file without cookie") << QStringLiteral("file") << false << false;
}

void TestServerBanner::nameOrImage()
{
    QFETCH(QString, url);
    QFETCH(bool, withCookie);
    QFETCH(bool, showsName);
    // The row cannot know the temporary folder's path, so "file" is a marker that is swapped for a
    // real picture here. `file` is closed at the end of this block, which puts the bytes on disk
    // before the banner reads them.
    if (url == QLatin1String("file")) {
        url = m_dir.filePath(QStringLiteral("banner.png"));
        QFile file(url);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(ImageFixtures::png(64, 28, Qt::green));
    }
    QQuickItem *root = show(kBanner);
    QVERIFY(root);
    QObject *banner = root->property("banner").value<QObject *>();
    banner->setProperty("cookieHeader", withCookie ? assetsCookieHeader() : QString());
    banner->setProperty("bannerUrl", url);
    // Name and image exclude each other, and the tooltip goes with the image: it is on just when
    // the name is not drawn.
    QCOMPARE(find("bannerName")->isVisible(), showsName);
    QCOMPARE(find("bannerImage") != nullptr, !showsName);
    QCOMPARE(find("nameTooltip")->property("tooltipEnabled").toBool(), !showsName);
    if (!showsName)
        QTRY_COMPARE_WITH_TIMEOUT(find("bannerImage")->property("status").toInt(), 1, 10000);
    // The card keeps the banner's shape either way.
    QCOMPARE(find("card")->width(), 96 * 2.25);
    QCOMPARE(find("banner")->width(), 96 * 2.25);
}

void TestServerBanner::selectionFramesBlursAndDisablesTheTooltip()
{
    QQuickItem *root = show(kBanner);
    QVERIFY(root);
    QObject *banner = root->property("banner").value<QObject *>();
    banner->setProperty("cookieHeader", assetsCookieHeader());
    const QString file = m_dir.filePath(QStringLiteral("selected.png"));
    QFile out(file);
    QVERIFY(out.open(QIODevice::WriteOnly));
    out.write(ImageFixtures::png(64, 28, Qt::yellow));
    // Closed by hand, because the banner gets the path while `out` is still in scope and buffered
    // bytes might not be on disk yet.
    out.close();
    banner->setProperty("bannerUrl", file);
    QQuickItem *frame = find("selectionFrame");
    QVERIFY(!frame->isVisible());
    QVERIFY(!find("veil")->isVisible());

    banner->setProperty("isSelected", true);
    // The image is still shown, so the selection alone turns the tooltip off.
    QVERIFY(!find("nameTooltip")->property("tooltipEnabled").toBool());
    QTRY_COMPARE(frame->opacity(), 1.0);
    QVERIFY(frame->isVisible());
    // `border` is a grouped property and is reached as an object of its own. The frame takes the
    // accent colour set in kBanner.
    QCOMPARE(frame->property("border").value<QObject *>()->property("color").value<QColor>(), QColor::fromRgba(0xFF3BA55C));
    QCOMPARE(frame->property("border").value<QObject *>()->property("width").toReal(), 2.0);
    QVERIFY(find("veil")->isVisible());
    QCOMPARE(find("veil")->opacity(), 1.0 / 3);
    QVERIFY(find("bannerImage")->property("layer").value<QObject *>()->property("enabled").toBool());

    banner->setProperty("isSelected", false);
    QVERIFY(find("nameTooltip")->property("tooltipEnabled").toBool());
    // The frame fades, so its hiding is waited for; the veil and the image's layer are checked
    // right after it.
    QTRY_VERIFY(!frame->isVisible());
    QVERIFY(!find("veil")->isVisible());
    QVERIFY(!find("bannerImage")->property("layer").value<QObject *>()->property("enabled").toBool());
}

void TestServerBanner::badgesCountAndClickLikeTheCard()
{
    QQuickItem *root = show(kBanner);
    QVERIFY(root);
    QObject *banner = root->property("banner").value<QObject *>();
    QQuickItem *badges = find("badges");
    QCOMPARE(badges->width(), 0.0);

    // The counts are in slot order: videos, images, audio.
    banner->setProperty("newCounts", QVariant::fromValue(QList<int>{3, 0, 120}));
    QQuickItem *videos = find("badgeSlot0");
    QQuickItem *images = find("badgeSlot1");
    QQuickItem *audio = find("badgeSlot2");
    // Looked up inside its own slot, because the slots use the same names for their parts.
    QQuickItem *videoPill = videos->findChild<QQuickItem *>("badgePill");
    QCOMPARE(videoPill->height(), 16.0);
    QVERIFY(videoPill->width() >= 16);
    // A slot is its pill plus a gap of 4 and grows to that width over time. A count of zero, as
    // for images, takes no room at all.
    QTRY_COMPARE(videos->width(), 4 + videoPill->width());
    QCOMPARE(images->width(), 0.0);
    QCOMPARE(videos->findChild<QQuickItem *>("pillText")->property("text").toString(), QStringLiteral("3"));
    QCOMPARE(audio->findChild<QQuickItem *>("pillText")->property("text").toString(), QStringLiteral("99+"));
    QCOMPARE(videoPill->property("color").value<QColor>(),
             QColor::fromRgba(0xFF40C3F3));
    // The audio slot must have finished growing before the row's corner is measured.
    QTRY_COMPARE(audio->width(), audio->implicitWidth());
    // The row overhangs the card's bottom-right corner by 2 each way.
    QQuickItem *card = find("card");
    const QPointF corner = badges->mapToItem(card, QPointF(badges->width(), badges->height()));
    // With the card 216 wide, the row's right edge lies at 218 in the card's coordinates.
    QCOMPARE(corner, QPointF(card->width() + 2, card->height() + 2));

    // Hovering a pill names its count in full.
    const auto tooltipText = [this] {
        // The tooltip's text item may not exist before the hover; the empty string then lets the
        // retry go on.
        QQuickItem *text = findItemBelow(m_view->contentItem(), QStringLiteral("badgeTooltipText"));
        return text ? text->property("text").toString() : QString();
    };
    QTest::mouseMove(m_view.get(), centreOf(audio));
    QTRY_COMPARE(tooltipText(), QStringLiteral("120 new audio"));

    // A badge takes clicks like the card.
    QTest::mouseClick(m_view.get(), Qt::LeftButton, {}, centreOf(videos));
    QCOMPARE(root->property("taps").toInt(), 1);
    QTest::mouseClick(m_view.get(), Qt::RightButton, {}, centreOf(audio));
    // The right click leaves the tap count at 1, so the two buttons are told apart.
    QCOMPARE(root->property("taps").toInt(), 1);
    QVERIFY(root->property("secondaryAt").isValid());
    QTest::mouseClick(m_view.get(), Qt::LeftButton, {}, centreOf(card));
    QCOMPARE(root->property("taps").toInt(), 2);

    // A tab loaded: its pill fades away and the row shrinks towards the corner.
    const qreal before = badges->width();
    banner->setProperty("newCounts", QVariant::fromValue(QList<int>{0, 0, 120}));
    // The row loses exactly the video slot, gap and pill. The pill item has to stay alive at a
    // count of zero, since its width is read during the retry and its parent's visibility after
    // it.
    QTRY_COMPARE(badges->width(), before - 4 - videoPill->width());
    QTRY_VERIFY(!videoPill->parentItem()->isVisible());
    // The right edge has not moved, so the row shrank from its left side.
    QCOMPARE(badges->mapToItem(card, QPointF(badges->width(), 0)).x(), card->width() + 2);
}

QTEST_MAIN(TestServerBanner)
#include "tst_server_banner.moc"
