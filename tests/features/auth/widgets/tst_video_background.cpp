#include <QElapsedTimer>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickView>
#include <QSignalSpy>
#include <QTest>
#include <QtQml/qqmlextensionplugin.h>

#include <memory>
#include <optional>

#include "core/media/display_wake_lock.h"
#include "core/media/media_engine.h"
#include "core/media/media_player.h"
#include "shared/services/app_services.h"
#include "support/media_requests.h"

Q_IMPORT_QML_PLUGIN(CorvalenPlugin)

// The sign-in background in a real window: the player's set-up, the fade-in once it plays,
// looping, input reaching the content, the display left free to sleep, and the content shown
// when the video cannot play.
class TestVideoBackground : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanup() { m_view.reset(); }
    void mutedLoopingVideoFadesTheContentIn();
    void missingVideoStillShowsTheContent();

public slots:
    void recordPlayerWhenLoaded()
    {
        if (m_playerWhenLoaded || !m_view)
            return;
        QObject *loader = m_view->rootObject()->findChild<QObject *>(QStringLiteral("backgroundVideoLoader"));
        if (loader->property("item").value<QObject *>())
            m_playerWhenLoaded = find("backgroundVideo") && player();
    }

private:
    QQuickItem *show(const QByteArray &properties);
    QQuickItem *find(const char *name) const { return m_view->rootObject()->findChild<QQuickItem *>(QLatin1String(name)); }
    MediaPlayer *player() const;

    AppServices m_services;
    std::unique_ptr<QQuickView> m_view;
    std::unique_ptr<MediaRequests> m_requests;
    // Whether the video view had its player at the moment it was handed to the screen.
    std::optional<bool> m_playerWhenLoaded;
};

void TestVideoBackground::initTestCase()
{
    MediaEngine::initialize();
    m_requests = std::make_unique<MediaRequests>();
}

QQuickItem *TestVideoBackground::show(const QByteArray &properties)
{
    MediaRequests::seen().clear();
    m_view = std::make_unique<QQuickView>();
    m_view->engine()->addImportPath(QStringLiteral("qrc:/qt/qml"));
    m_view->setColor(Qt::red);
    QQmlComponent component(m_view->engine());
    component.setData("import QtQuick\nimport Corvalen\nVideoBackground {\n width: 640; height: 360\n" + properties + R"(
        property int clicks: 0
        Rectangle {
            objectName: "page"
            anchors.centerIn: parent
            width: 200; height: 100
            color: "#3366ff"
            MouseArea { anchors.fill: parent; onClicked: clicks++ }
        }
    })", QUrl("qrc:/test/View.qml"));
    auto *root = qobject_cast<QQuickItem *>(component.create());
    if (!root) {
        qWarning().noquote() << component.errorString();
        return nullptr;
    }
    m_playerWhenLoaded.reset();
    QObject *loader = root->findChild<QObject *>(QStringLiteral("backgroundVideoLoader"));
    if (!loader)
        return nullptr;
    connect(loader, SIGNAL(itemChanged()), this, SLOT(recordPlayerWhenLoaded()));
    m_view->setContent(QUrl(), nullptr, root);
    m_view->resize(640, 360);
    m_view->show();
    if (!QTest::qWaitForWindowExposed(m_view.get()))
        return nullptr;
    return root;
}

MediaPlayer *TestVideoBackground::player() const
{
    return find("backgroundVideo")->property("player").value<MediaPlayer *>();
}

void TestVideoBackground::mutedLoopingVideoFadesTheContentIn()
{
    QQuickItem *root = show({});
    QVERIFY(root);
    QQuickItem *layer = find("videoBackgroundLayer");
    // The player comes with the window's first frame, already set when its view is there.
    QTRY_VERIFY(m_playerWhenLoaded.has_value());
    QVERIFY(*m_playerWhenLoaded);
    MediaPlayer *media = player();
    QVERIFY(media);
    QCOMPARE(layer->opacity(), 0.0);
    QVERIFY(!root->property("started").toBool());

    QTRY_VERIFY_WITH_TIMEOUT(media->isPlaying(), 10000);
    QElapsedTimer fade;
    fade.start();
    QTRY_VERIFY(root->property("started").toBool());
    QVERIFY(layer->opacity() < 0.5);
    QTRY_COMPARE_WITH_TIMEOUT(layer->opacity(), 1.0, 3000);
    QVERIFY2(fade.elapsed() >= 800, qPrintable(QString::number(fade.elapsed())));
    // Decoration: the display may still go to sleep on the sign-in screen.
    QVERIFY(media->isPlaying());
    QCOMPARE(DisplayWakeLock::instance().holders(), 0);

    // Loop, mute and open reach the engine in that order, and it holds them.
    const QStringList expected = {
        QStringLiteral("set loop-file no"),
        QStringLiteral("set loop-playlist yes"),
        QStringLiteral("set volume 0"),
        QStringLiteral("command loadfile asset:///assets/videos/background.mp4"),
    };
    QStringList seen;
    for (const QString &request : std::as_const(MediaRequests::seen())) {
        if (expected.contains(request))
            seen.append(request);
    }
    QCOMPARE(seen, expected);
    QCOMPARE(media->mpvProperty(QStringLiteral("volume")).toDouble(), 0.0);
    QCOMPARE(media->mpvProperty(QStringLiteral("loop-playlist")).toString(), QStringLiteral("inf"));

    // The engine draws the picture at the video's own size.
    QQuickItem *video = find("backgroundVideo");
    QTRY_COMPARE(video->property("outputSize").toSize(), QSize(640, 360));
    QSignalSpy resized(video, SIGNAL(outputSizeChanged()));

    // The video starts again after its end, and the content stays; the picture keeps its
    // texture across the restart.
    QVERIFY(media->seek(11'500'000).isValid());
    QTRY_VERIFY_WITH_TIMEOUT(media->position() > 11'000'000, 5000);
    QTRY_VERIFY_WITH_TIMEOUT(media->position() < 2'000'000 && media->isPlaying(), 5000);
    QCOMPARE(layer->opacity(), 1.0);
    QCOMPARE(resized.count(), 0);

    // Pointer input goes to the content on top of the video.
    QTest::mouseClick(m_view.get(), Qt::LeftButton, {}, QPoint(320, 180));
    QTRY_COMPARE(root->property("clicks").toInt(), 1);
}

void TestVideoBackground::missingVideoStillShowsTheContent()
{
    QQuickItem *root = show("source: \"asset:///assets/videos/missing.mp4\"");
    QVERIFY(root);
    QQuickItem *layer = find("videoBackgroundLayer");
    QTRY_VERIFY_WITH_TIMEOUT(root->property("failed").toBool(), 10000);
    QTRY_COMPARE_WITH_TIMEOUT(layer->opacity(), 1.0, 3000);
    QVERIFY(!root->property("started").toBool());
    const QImage frame = m_view->grabWindow();
    QCOMPARE(frame.pixelColor(320, 180), QColor("#3366ff"));
    QCOMPARE(frame.pixelColor(20, 20), QColor(0x0e, 0x0e, 0x10));
}

QTEST_MAIN(TestVideoBackground)
#include "tst_video_background.moc"
