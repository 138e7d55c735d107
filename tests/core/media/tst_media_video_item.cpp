#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QImage>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickView>
#include <QSignalSpy>
#include <QTest>
#include <QtQml/qqmlextensionplugin.h>

#include <memory>

#include "core/media/media_engine.h"
#include "core/media/media_player.h"
#include "core/media/media_video_item.h"
#include "shared/services/app_services.h"
#include "support/media_requests.h"
#include "support/posted_events.h"

#include <mpv/client.h>

Q_IMPORT_QML_PLUGIN(CorvalenPlugin)

// A stand-in for the desktop's screen saver on the test's session bus.
class FakeScreenSaver : public QObject
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.ScreenSaver")
public:
    QList<uint> inhibited;
    QList<uint> released;

public slots:
    uint Inhibit(const QString &, const QString &)
    {
        inhibited.append(++m_next);
        return m_next;
    }
    void UnInhibit(uint cookie) { released.append(cookie); }

private:
    uint m_next = 40;
};

// The video item in a real OpenGL window: the picture arrives, the open waits for the render
// context, the output size is the caller's, and the display stays awake while a video plays.
class TestMediaVideoItem : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanup() { m_view.reset(); }
    void picturePlaysAndKeepsTheDisplayAwake();
    void outputSizeIsTheCallers();
    void openWaitsForTheRenderContext();
    void pictureIsUpright();
    void oneItemDrawsAPlayerWhereverItMoves();

private:
    MediaVideoItem *show(MediaPlayer *player, const QSize &itemSize);

    AppServices m_services;
    std::unique_ptr<QQuickView> m_view;
    FakeScreenSaver m_screenSaver;
    bool m_hasBus = false;
};

void TestMediaVideoItem::initTestCase()
{
    MediaEngine::initialize();
    QDBusConnection bus = QDBusConnection::sessionBus();
    m_hasBus = bus.isConnected() && bus.registerService(QStringLiteral("org.freedesktop.ScreenSaver")) &&
        bus.registerObject(QStringLiteral("/org/freedesktop/ScreenSaver"), &m_screenSaver, QDBusConnection::ExportAllSlots);
}

MediaVideoItem *TestMediaVideoItem::show(MediaPlayer *player, const QSize &itemSize)
{
    m_view = std::make_unique<QQuickView>();
    m_view->setColor(Qt::red);
    auto *video = new MediaVideoItem(m_view->contentItem());
    video->setSize(itemSize);
    video->setPlayer(player);
    m_view->resize(itemSize);
    m_view->show();
    if (!QTest::qWaitForWindowExposed(m_view.get()))
        return nullptr;
    return video;
}

void TestMediaVideoItem::picturePlaysAndKeepsTheDisplayAwake()
{
    auto player = std::make_unique<MediaPlayer>();
    MediaVideoItem *video = show(player.get(), {320, 180});
    QVERIFY(video);
    player->open(QStringLiteral("asset:///assets/videos/background.mp4"));
    QTRY_VERIFY_WITH_TIMEOUT(player->isPlaying(), 10000);
    QCOMPARE(player->videoWidth(), 640);
    QCOMPARE(player->videoHeight(), 360);

    // The clip is lit in the middle and never pure red: the picture covers the window.
    QTRY_VERIFY_WITH_TIMEOUT(m_view->grabWindow().pixelColor(160, 90).lightness() > 60, 5000);
    const QColor corner = m_view->grabWindow().pixelColor(2, 2);
    QVERIFY2(corner != QColor(Qt::red), qPrintable(corner.name()));

    if (!m_hasBus)
        QSKIP("no session bus for the screen-saver check");
    QTRY_COMPARE(m_screenSaver.inhibited.size(), 1);
    player->pause();
    QTRY_COMPARE(m_screenSaver.released, QList<uint>{m_screenSaver.inhibited.first()});
    player->play();
    QTRY_COMPARE(m_screenSaver.inhibited.size(), 2);
    player.reset();
    QTRY_COMPARE(m_screenSaver.released.size(), 2);
    QCOMPARE(m_screenSaver.released.last(), m_screenSaver.inhibited.last());
}

void TestMediaVideoItem::outputSizeIsTheCallers()
{
    MediaPlayer player;
    MediaVideoItem *video = show(&player, {320, 180});
    QVERIFY(video);
    video->setOutputSize({64, 36});
    player.open(QStringLiteral("asset:///assets/videos/background.mp4"));
    QTRY_VERIFY_WITH_TIMEOUT(player.isPlaying(), 10000);
    QTRY_COMPARE(player.mpvProperty(QStringLiteral("osd-dimensions")).toMap().value(QStringLiteral("w")).toInt(), 64);
    QCOMPARE(player.mpvProperty(QStringLiteral("osd-dimensions")).toMap().value(QStringLiteral("h")).toInt(), 36);
}

void TestMediaVideoItem::openWaitsForTheRenderContext()
{
    // Opened before the item was ever drawn: the file must still come up with video.
    MediaPlayer player;
    m_view = std::make_unique<QQuickView>();
    auto *video = new MediaVideoItem(m_view->contentItem());
    video->setSize({320, 180});
    video->setPlayer(&player);
    MediaRequests requests;
    MediaRequests::seen().clear();
    player.open(QStringLiteral("asset:///assets/videos/background.mp4"));
    deliverPostedEvents();
    QVERIFY2(!MediaRequests::seen().join(u'\n').contains(QLatin1String("command loadfile")), qPrintable(MediaRequests::seen().join(u'\n')));
    QCOMPARE(player.mpvProperty(QStringLiteral("path")), QVariant());
    m_view->resize(320, 180);
    m_view->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_view.get()));
    QTRY_VERIFY_WITH_TIMEOUT(player.isPlaying(), 10000);
    QVERIFY(MediaRequests::seen().join(u'\n').contains(QLatin1String("command loadfile asset:///assets/videos/background.mp4")));
    QCOMPARE(player.mpvProperty(QStringLiteral("current-vo")).toString(), QStringLiteral("libmpv"));
}

namespace {

// Mean colour of the top or bottom half of an image.
QColor halfMean(const QImage &image, bool top)
{
    double r = 0, g = 0, b = 0;
    const int from = top ? 0 : image.height() / 2;
    const int rows = image.height() / 2;
    for (int y = from; y < from + rows; ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QColor c = image.pixelColor(x, y);
            r += c.red();
            g += c.green();
            b += c.blue();
        }
    }
    const double n = double(rows) * image.width();
    return QColor(int(r / n), int(g / n), int(b / n));
}

int distance(const QColor &a, const QColor &b)
{
    return std::abs(a.red() - b.red()) + std::abs(a.green() - b.green()) + std::abs(a.blue() - b.blue());
}

// The frame the engine shows now, as it has it; null when it has none.
QImage engineFrame(MediaPlayer &player)
{
    const char *args[] = {"screenshot-raw", "video", nullptr};
    mpv_node result;
    if (mpv_command_ret(player.instance()->handle(), args, &result) != 0)
        return {};
    QVariantMap shot;
    for (int i = 0; i < result.u.list->num; ++i) {
        const mpv_node &value = result.u.list->values[i];
        const QString key = QString::fromUtf8(result.u.list->keys[i]);
        if (value.format == MPV_FORMAT_BYTE_ARRAY)
            shot.insert(key, QByteArray(static_cast<const char *>(value.u.ba->data), qsizetype(value.u.ba->size)));
        else if (value.format == MPV_FORMAT_INT64)
            shot.insert(key, qlonglong(value.u.int64));
    }
    mpv_free_node_contents(&result);
    const QByteArray bytes = shot.value(QStringLiteral("data")).toByteArray();
    return QImage(reinterpret_cast<const uchar *>(bytes.constData()), shot.value(QStringLiteral("w")).toInt(),
                  shot.value(QStringLiteral("h")).toInt(), shot.value(QStringLiteral("stride")).toInt(), QImage::Format_RGB32)
        .copy();
}

}  // namespace

void TestMediaVideoItem::pictureIsUpright()
{
    MediaPlayer player;
    MediaVideoItem *video = show(&player, {320, 180});
    QVERIFY(video);
    player.open(QStringLiteral("asset:///assets/videos/background.mp4"));
    QTRY_VERIFY_WITH_TIMEOUT(player.isPlaying(), 10000);
    player.pause();
    // At 9 s the clip is bright at the top left and dark at the bottom right.
    QFuture<bool> seek = player.seek(9'000'000);
    QTRY_VERIFY(seek.isFinished());

    // The engine's own copy of the frame is the reference, once the seek has reached it.
    QImage frame;
    QTRY_VERIFY2((frame = engineFrame(player), !frame.isNull() && distance(halfMean(frame, true), halfMean(frame, false)) > 30),
                 "the reference frame has no vertical contrast");
    const QColor frameTop = halfMean(frame, true);
    const QColor frameBottom = halfMean(frame, false);
    QColor drawnTop;
    QTRY_VERIFY2((drawnTop = halfMean(m_view->grabWindow(), true), distance(drawnTop, frameTop) < distance(drawnTop, frameBottom)),
                 qPrintable(drawnTop.name() + " " + frameTop.name() + " " + frameBottom.name()));
}

void TestMediaVideoItem::oneItemDrawsAPlayerWhereverItMoves()
{
    MediaPlayer player;
    MediaVideoItem *video = show(&player, {320, 180});
    QVERIFY(video);
    player.open(QStringLiteral("asset:///assets/videos/background.mp4"));
    QTRY_VERIFY_WITH_TIMEOUT(player.isPlaying(), 10000);
    QTRY_COMPARE(player.renderContexts(), 1);

    // A second item on the same player is refused and draws nothing of it.
    auto *second = new MediaVideoItem(m_view->contentItem());
    second->setSize({32, 18});
    second->setPlayer(&player);
    QCOMPARE(second->player(), nullptr);

    // Moving the one item back and forth (as full screen does) keeps its one context.
    auto *elsewhere = new QQuickItem(m_view->contentItem());
    const auto nextFrame = [this] {
        QSignalSpy swapped(m_view.get(), &QQuickWindow::frameSwapped);
        m_view->update();
        return swapped.wait(5000);
    };
    for (int round = 0; round < 3; ++round) {
        video->setParentItem(elsewhere);
        QVERIFY(nextFrame());
        video->setParentItem(m_view->contentItem());
        QVERIFY(nextFrame());
    }
    QCOMPARE(player.renderContexts(), 1);
    QVERIFY(player.isPlaying());
    QTRY_VERIFY_WITH_TIMEOUT(m_view->grabWindow().pixelColor(160, 90).lightness() > 60, 5000);

    // Once the first lets go, the player may be drawn by another.
    delete video;
    second->setPlayer(&player);
    QCOMPARE(second->player(), &player);
}

QTEST_MAIN(TestMediaVideoItem)
#include "tst_media_video_item.moc"
