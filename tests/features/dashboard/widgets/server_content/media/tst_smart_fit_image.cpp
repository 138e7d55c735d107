#include <QQuickItem>
#include <QQuickView>
#include <QRegularExpression>
#include <QTest>
#include <QtQml/qqmlextensionplugin.h>

#include <chrono>

#include "support/image_fixtures.h"
#include "support/service_fixture.h"
#include "support/shown_qml_view.h"

Q_IMPORT_QML_PLUGIN(CorvalenPlugin)

using namespace std::chrono_literals;

// A card's picture as a new upload shows it: the placeholder asset first, the fetched
// thumbnail once the service has it, the fit following the picture's proportions; all of it
// without a QML warning.
class TestSmartFitImage : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void placeholderThenThumbnailWarnsOfNothing_data();
    void placeholderThenThumbnailWarnsOfNothing();

private:
    ServiceFixture m_fixture;
    QString m_cookie;
};

void TestSmartFitImage::initTestCase()
{
    m_fixture.start();
    QStringList pairs;
    for (const QByteArray &setCookie : m_fixture.service().state().signer.issue("/media/server/s1/", {"/media/server/s1/"}, 1h).setCookieHeaders)
        pairs.append(QString::fromUtf8(setCookie.left(setCookie.indexOf(';'))));
    m_cookie = pairs.join(QStringLiteral("; "));
}

void TestSmartFitImage::placeholderThenThumbnailWarnsOfNothing_data()
{
    QTest::addColumn<QSize>("picture");
    QTest::addColumn<int>("fit");
    // Close to the box's 16:9 it covers the box, far from it it is contained.
    QTest::newRow("wide thumbnail") << QSize(160, 90) << 0;
    QTest::newRow("tall thumbnail") << QSize(60, 120) << 1;
}

void TestSmartFitImage::placeholderThenThumbnailWarnsOfNothing()
{
    QFETCH(QSize, picture);
    QFETCH(int, fit);
    QTest::failOnWarning(QRegularExpression(QStringLiteral(".")));
    const QString key = QStringLiteral("media/server/s1/%1x%2/thumbnail.jpg").arg(picture.width()).arg(picture.height());
    m_fixture.service().state().blobs.put(key, ImageFixtures::png(picture.width(), picture.height(), Qt::darkCyan), "image/png");

    const auto view = showQmlView("SmartFitImage {\n width: 320; height: 180; cornerRadius: 8\n"
                                  " source: \"assets/images/thumbnail_video.png\"\n}");
    QVERIFY(view);
    QQuickItem *image = view->rootObject();
    image->setProperty("cookieHeader", m_cookie);
    QTRY_VERIFY(image->findChild<QQuickItem *>(QStringLiteral("assetImage")));
    QQuickItem *asset = image->findChild<QQuickItem *>(QStringLiteral("assetImage"));
    QTRY_COMPARE(asset->property("status").toInt(), 1);  // Image.Ready

    image->setProperty("source", m_fixture.service().baseUrl() + u'/' + key);
    QTRY_VERIFY_WITH_TIMEOUT(image->property("pictureShown").toBool(), 10000);
    QCOMPARE(image->property("chosenFit").toInt(), fit);
}

QTEST_MAIN(TestSmartFitImage)
#include "tst_smart_fit_image.moc"
