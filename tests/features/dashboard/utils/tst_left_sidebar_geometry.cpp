/*
 * Checks the sidebar's width for a zoom, the top of the selection indicator for a banner index,
 * and whether a banner's image may show for a URL and a cookie. Each test function has a data
 * function that supplies its rows, and the calls depend on their arguments alone, with no window
 * or shared state.
 */
#include <QTest>

#include "features/dashboard/utils/left_sidebar_geometry.h"

// The left sidebar's sizes and the banner's rule for showing its image.
class TestLeftSidebarGeometry : public QObject
{
    Q_OBJECT
private slots:
    void sidebarWidth_data();
    void sidebarWidth();
    void indicatorTop_data();
    void indicatorTop();
    void bannerShowsImage_data();
    void bannerShowsImage();
};

void TestLeftSidebarGeometry::sidebarWidth_data()
{
    QTest::addColumn<double>("zoom");
    QTest::addColumn<double>("width");
    QTest::newRow("0.7") << 0.7 << 240.0;
    QTest::newRow("1") << 1.0 << 240.0;
    QTest::newRow("1.25") << 1.25 << 240.0;
    // 200 * 1.5 is 300, as is 240 * 1.25, so 1.25 is the largest zoom here that keeps the full
    // width.
    QTest::newRow("1.5") << 1.5 << 200.0;
}

void TestLeftSidebarGeometry::sidebarWidth()
{
    QFETCH(double, zoom);
    QFETCH(double, width);
    QCOMPARE(LeftSidebarGeometry::sidebarWidth(zoom), width);
}

void TestLeftSidebarGeometry::indicatorTop_data()
{
    // For width 240 and zoom 1 this is 219 / 2.25, about 97.33.
    const double h = LeftSidebarGeometry::bannerHeight(240, 1);
    QTest::addColumn<int>("index");
    QTest::addColumn<double>("top");
    // With no banner selected the indicator rests at the top margin of 10.
    QTest::newRow("none") << -1 << 10.0;
    QTest::newRow("first") << 0 << 10 + 0.3 * h;
    // Two banners with gaps of 10 lie above: 10 + 2 * 107.33 + 29.2 is about 253.87.
    QTest::newRow("third") << 2 << 10 + 2 * (h + 10) + 0.3 * h;
}

void TestLeftSidebarGeometry::indicatorTop()
{
    QFETCH(int, index);
    QFETCH(double, top);
    // The expected tops come from bannerHeight itself, so a wrong height would shift both sides
    // alike. This line pins it to a number.
    QCOMPARE(LeftSidebarGeometry::bannerHeight(240, 1), 219 / 2.25);
    QCOMPARE(LeftSidebarGeometry::indicatorTop(index, LeftSidebarGeometry::bannerHeight(240, 1)), top);
}

void TestLeftSidebarGeometry::bannerShowsImage_data()
{
    QTest::addColumn<QString>("url");
    QTest::addColumn<QString>("cookie");
    QTest::addColumn<bool>("shows");
    const QString signedUrl = QStringLiteral("https://cdn.example/banners/1.png?Expires=1");
    QTest::newRow("no url") << QString() << QStringLiteral("a=b") << false;
    // A URL of spaces counts as none, even with a cookie.
    QTest::newRow("spaces") << QStringLiteral("   ") << QStringLiteral("a=b") << false;
    QTest::newRow("url without cookie") << signedUrl << QString() << false;
    QTest::newRow("url with blank cookie") << signedUrl << QStringLiteral(" \t") << false;
    QTest::newRow("url with cookie") << signedUrl << QStringLiteral("a=b") << true;
    QTest::newRow("http url with cookie") << QStringLiteral("http://cdn.example/1.png") << QStringLiteral("a=b") << true;
    // A local path needs no cookie, unlike the web URLs above.
    QTest::newRow("local file at once") << QStringLiteral("/tmp/banner.png") << QString() << true;
}

void TestLeftSidebarGeometry::bannerShowsImage()
{
    QFETCH(QString, url);
    QFETCH(QString, cookie);
    QFETCH(bool, shows);
    // The leading :: is needed because the test method of the same name hides the free function.
    QCOMPARE(::bannerShowsImage(url, cookie), shows);
}

QTEST_GUILESS_MAIN(TestLeftSidebarGeometry)
#include "tst_left_sidebar_geometry.moc"
