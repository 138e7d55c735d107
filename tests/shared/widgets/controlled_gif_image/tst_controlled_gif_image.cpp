/*
 * Runs the image view on files, raw bytes and a local CDN service, and checks the result by
 * painting the view into an image or grabbing a window. Loading ends later, through the event
 * loop, so the tests start a view and then wait for its status, frame or decode size. A view hands
 * its frames to a GifFrameNotifier, from which a GifFrameMirror draws them. The image loader is
 * shared by the tests through static calls and is cleared before each one; its count of decodes
 * shows whether a picture had to be decoded again.
 */
#include "controlled_gif_image.h"
#include "gif_frame_mirror.h"
#include "support/image_fixtures.h"
#include "local_service.h"
#include "shared/services/app_hosts.h"
#include "shared/services/app_services.h"
#include "support/posted_events.h"
#include "support/service_ca.h"

#include <QBuffer>
#include <QPainter>
#include <QQmlEngine>
#include <QQuickWindow>
#include <QPointer>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

using namespace std::chrono_literals;

namespace {

// The colour tells the frame: index 0 is red, 1 green, 2 blue and 3 yellow.
const QList<QColor> fourColours{Qt::red, Qt::green, Qt::blue, Qt::yellow};

// What an image view or a mirror draws at its centre.
template <typename View> QRgb drawnColour(View &item)
{
    // Calls paint() directly, without a window, so it sees only what the painter can draw: a
    // picture held in a texture alone does not appear. The transparent fill makes "nothing drawn"
    // differ from a drawn colour. The item needs a size of at least one pixel, or there is no
    // centre to read.
    QImage canvas(item.size().toSize(), QImage::Format_ARGB32);
    canvas.fill(Qt::transparent);
    QPainter painter(&canvas);
    item.paint(&painter);
    // The painter is ended before the canvas is read, so that its drawing is complete.
    painter.end();
    return canvas.pixel(canvas.width() / 2, canvas.height() / 2);
}

QImage solid(const QColor &colour)
{
    QImage image(4, 4, QImage::Format_ARGB32);
    image.fill(colour);
    return image;
}

} // namespace

class TestControlledGifImage : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();

    void playsItsIntroInFrameOrder();
    void keepsLoopingWhileHoveredThenResumesFromTheNextFrame();
    void stopsAtTheIntroBudgetUnlessIgnored_data();
    void stopsAtTheIntroBudgetUnlessIgnored();
    void showsTheErrorViewForBadSources_data();
    void showsTheErrorViewForBadSources();
    void reloadsOnGrowthOnlyForLargerBoxes();
    void reloadsForNewBytesButNotTheSameArray();
    void retriesAFailedCdnLoadWhenTheCookieChanges();
    void notifiesTheDrawnFramesInOrderAndNoneOnRelease();
    void mirrorShowsItsPlaceholderThenKeepsTheLastFrame();
    void mirrorSwitchedToAnotherNotifierTakesItsFrame();
    void fullSizeStillFrameStaysOnlyInItsTextureAndComesBackWhenThatIsLost();
    void paintedStillFrameStaysOnlyInItsTextureAndIsDecodedAgainAtANewSize();

private:
    QString writeFile(const QString &name, const QByteArray &bytes)
    {
        // Opening for writing empties an existing file, so a name can be used again. The file is
        // closed when the function returns, which puts the bytes on disk before the caller uses
        // the path.
        QFile file(m_dir.filePath(name));
        file.open(QIODevice::WriteOnly);
        file.write(bytes);
        return file.fileName();
    }
    std::unique_ptr<ControlledGifImage> view(const QString &source, QSizeF size = {64, 64})
    {
        // Callers attach their spies and notifiers after this returns and still expect to catch
        // the first frame, so the load must not finish inside these setters.
        auto item = std::make_unique<ControlledGifImage>();
        item->setErrorView(&m_errorComponent);
        item->setSource(source);
        item->setSize(size);
        return item;
    }

    AppServices m_services;
    QTemporaryDir m_dir;
    // The engine stands before the components because they are built with its address; members are
    // destroyed in reverse order, so it also outlives them.
    QQmlEngine m_engine;
    QQmlComponent m_errorComponent{&m_engine};
    QQmlComponent m_placeholderComponent{&m_engine};
    LocalService m_service;
};

void TestControlledGifImage::initTestCase()
{
    // The QML is given inline, so the component is ready at once. The object name is how the tests
    // recognise the item made from it.
    m_errorComponent.setData("import QtQuick; Rectangle { objectName: \"errorView\" }", QUrl());
    QVERIFY(m_errorComponent.isReady());
    m_placeholderComponent.setData("import QtQuick; Rectangle { objectName: \"placeholder\" }", QUrl());
    QVERIFY(m_placeholderComponent.isReady());
    // The service has to run before its host is read for the environment variable. A check that
    // fails in this function keeps QtTest from running the tests at all.
    QVERIFY(m_service.start());
    qputenv("CORVALEN_CDN_HOST", m_service.cdnHost().toUtf8());
    QVERIFY(trustServiceCa(m_service, m_dir.filePath("ca.pem")));
}

void TestControlledGifImage::init()
{
    // Runs before each test function and each data row, so an image loaded by an earlier one
    // cannot serve a later one.
    ImageLoader::clear();
}

void TestControlledGifImage::playsItsIntroInFrameOrder()
{
    const QString gif = writeFile("intro.gif", ImageFixtures::animatedGif(8, 8, fourColours, {5, 5, 5, 5}));
    auto item = view(gif);
    QSignalSpy sizes(item.get(), &ControlledGifImage::imageSize);
    QList<int> frames;
    // Takes an index only when it differs from the last one, as the signal may come without a new
    // frame. The list is thus the sequence of frames shown, and a skipped or swapped frame would
    // break it.
    connect(item.get(), &ControlledGifImage::viewChanged, this, [&] {
        if (item->status() == ControlledGifImage::Status::Ready && (frames.isEmpty() || frames.last() != item->frameIndex()))
            frames.append(item->frameIndex());
    });
    QTRY_COMPARE(item->status(), ControlledGifImage::Status::Ready);
    QCOMPARE(item->frameCount(), 4);
    // The size is reported once for the whole GIF, not for each frame, and is the picture's own 8
    // x 8 rather than the view's 64 x 64.
    QCOMPARE(sizes.size(), 1);
    QCOMPARE(sizes.first().first().toSize(), QSize(8, 8));
    QTRY_VERIFY(!item->playing());
    // One loop, then the first frame again, with the frames drawn in their order.
    QCOMPARE(frames, (QList<int>{0, 1, 2, 3, 0}));
    QCOMPARE(drawnColour(*item), QColor(Qt::red).rgb());
}

void TestControlledGifImage::keepsLoopingWhileHoveredThenResumesFromTheNextFrame()
{
    const QString gif = writeFile("hover.gif", ImageFixtures::animatedGif(8, 8, fourColours, {5, 5, 5, 5}));
    auto item = view(gif);
    // Set before the image is ready, so the intro already ends under hover.
    item->setHovered(true);
    QTRY_COMPARE(item->status(), ControlledGifImage::Status::Ready);
    // Hovered when the first loop ends: it goes round again.
    QList<int> seen;
    connect(item.get(), &ControlledGifImage::viewChanged, this, [&] { seen.append(item->frameIndex()); });
    // Seeing the last frame twice takes a second loop, as long as each frame is reported once.
    QTRY_VERIFY(seen.count(3) >= 2);
    QVERIFY(item->playing());

    item->setHovered(false);
    // Past the intro, the end of hover takes effect inside the setter: no event runs before these
    // checks, so they do not wait.
    QVERIFY(!item->playing());
    QCOMPARE(item->frameIndex(), 0);
    QCOMPARE(drawnColour(*item), QColor(Qt::red).rgb());

    item->setHovered(true);
    QVERIFY(item->playing());
    QTRY_COMPARE(item->frameIndex(), 1);
    QCOMPARE(drawnColour(*item), QColor(Qt::green).rgb());
    // An empty QVariant, unlike false, does not stop playback. No event has run since frame 1 was
    // checked, so frame 2 can only come after this call.
    item->setHovered(QVariant());
    QTRY_COMPARE(item->frameIndex(), 2);
}

void TestControlledGifImage::stopsAtTheIntroBudgetUnlessIgnored_data()
{
    QTest::addColumn<bool>("ignoreBudget");
    QTest::addColumn<int>("frameKept");
    // 60 frames of 0 ms, shown for 100 ms each: the budget is spent at frame 49 (5000 ms).
    QTest::newRow("budget") << false << 49;
    QTest::newRow("budget ignored") << true << 0;
}

void TestControlledGifImage::stopsAtTheIntroBudgetUnlessIgnored()
{
    QFETCH(bool, ignoreBudget);
    QFETCH(int, frameKept);
    QList<QColor> colours;
    for (int i = 0; i < 60; ++i)
        colours.append(QColor(i * 4, 0, 0));
    const QString gif = writeFile("long.gif", ImageFixtures::animatedGif(4, 4, colours, QList<int>(60, 0)));
    auto item = view(gif);
    item->setIgnoreIntroBudget(ignoreBudget);
    QTRY_COMPARE(item->status(), ControlledGifImage::Status::Ready);
    // The whole loop takes 60 x 100 ms = 6 seconds, longer than the 5 seconds QTRY macros wait by
    // default.
    QTRY_VERIFY_WITH_TIMEOUT(!item->playing(), 15000);
    QCOMPARE(item->frameIndex(), frameKept);
}

void TestControlledGifImage::showsTheErrorViewForBadSources_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("bytes");
    QTest::newRow("corrupt file") << "corrupt.png" << ImageFixtures::corrupt();
    QTest::newRow("absurd canvas") << "absurd.gif" << ImageFixtures::absurdCanvasGif();
    QTest::newRow("missing file") << "" << QByteArray();
}

void TestControlledGifImage::showsTheErrorViewForBadSources()
{
    QFETCH(QString, name);
    QFETCH(QByteArray, bytes);
    // The row without a name gets a path that is never written.
    const QString path = name.isEmpty() ? m_dir.filePath("nothing-here.png") : writeFile(name, bytes);
    auto item = view(path);
    QSignalSpy sizes(item.get(), &ControlledGifImage::imageSize);
    QTRY_COMPARE(item->status(), ControlledGifImage::Status::Error);
    QVERIFY(!item->errorString().isEmpty());
    QCOMPARE(item->childItems().size(), 1);
    QCOMPARE(item->childItems().first()->objectName(), QStringLiteral("errorView"));
    QCOMPARE(item->childItems().first()->size(), item->size());
    // A source that fails reports no image size.
    QCOMPARE(sizes.size(), 0);

    // A new source clears the error view and loads again.
    item->setSource(writeFile("fine.png", ImageFixtures::png(4, 4, Qt::white)));
    QTRY_COMPARE(item->status(), ControlledGifImage::Status::Ready);
    // Waited for, since the error view may go a little later than the status changes.
    QTRY_COMPARE(item->childItems().size(), 0);

    // An image that goes while it shows its error view takes the view with it.
    item->setSource(path);
    QTRY_COMPARE(item->status(), ControlledGifImage::Status::Error);
    // The QPointer becomes null when the error view is deleted. It is checked right after the
    // reset, with no event loop between, so a deletion put off until later would fail here.
    const QPointer<QQuickItem> errorView = item->childItems().first();
    item.reset();
    QVERIFY(!errorView);
}

void TestControlledGifImage::reloadsOnGrowthOnlyForLargerBoxes()
{
    const QString png = writeFile("large.png", ImageFixtures::png(1000, 1000, Qt::blue));
    auto item = std::make_unique<ControlledGifImage>();
    // Device pixel ratio 1 here, so a zoom of 1.375 gives the factor of ratio 1.25 at zoom 1.1.
    item->setZoom(1.375);
    item->setSource(png);
    item->setSize({100, 100});
    QSignalSpy sizes(item.get(), &ControlledGifImage::imageSize);
    // 100 x 1.375 = 137.5, decoded at 192. A side of 120 needs 165 and still fits, 150 needs
    // 206.25 and moves up to 256, and going back to 50 keeps the larger decode.
    QTRY_COMPARE(item->loadedDecodeSize(), QSize(192, 192));

    item->setSize({120, 120});
    // Lets whatever the resize has posted run first, so that an unwanted reload gets its chance to
    // show.
    deliverPostedEvents();
    QCOMPARE(item->loadedDecodeSize(), QSize(192, 192));
    item->setSize({150, 150});
    QTRY_COMPARE(item->loadedDecodeSize(), QSize(256, 256));
    item->setSize({50, 50});
    deliverPostedEvents();
    QCOMPARE(item->loadedDecodeSize(), QSize(256, 256));
    // The reload for the larger box is the same picture, so its size is not reported again.
    QCOMPARE(sizes.size(), 1);

    // A zoom below 1 never lowers the factor below 1.
    auto small = std::make_unique<ControlledGifImage>();
    small->setZoom(0.7);
    small->setSource(png);
    small->setSize({100, 100});
    QTRY_COMPARE(small->loadedDecodeSize(), QSize(128, 128));
}

void TestControlledGifImage::reloadsForNewBytesButNotTheSameArray()
{
    const QByteArray png = ImageFixtures::png(6, 6, Qt::green);
    auto item = std::make_unique<ControlledGifImage>();
    QSignalSpy sizes(item.get(), &ControlledGifImage::imageSize);
    // Names under .invalid never resolve, so reaching Ready shows that the bytes are used in place
    // of the source.
    item->setSource(QStringLiteral("https://example.invalid/ignored.png"));
    item->setBytes(png);
    item->setSize({20, 20});
    QTRY_COMPARE(item->status(), ControlledGifImage::Status::Ready);
    QCOMPARE(drawnColour(*item), QColor(Qt::green).rgb());
    QCOMPARE(sizes.size(), 1);

    // This array shares its data with the one already set, so there is nothing to load.
    item->setBytes(png);
    deliverPostedEvents();
    QCOMPARE(sizes.size(), 1);

    // This constructor copies, giving equal bytes at another address. They count as a new image,
    // so the arrays are told apart by their storage and not by their content.
    item->setBytes(QByteArray(png.constData(), png.size()));
    QTRY_COMPARE(sizes.size(), 2);
    QCOMPARE(item->status(), ControlledGifImage::Status::Ready);
}

void TestControlledGifImage::retriesAFailedCdnLoadWhenTheCookieChanges()
{
    const QString key = QStringLiteral("media/server/s9/avatar.png");
    m_service.state().blobs.put(key, ImageFixtures::png(16, 16, Qt::magenta), "image/png");
    const QString url = m_service.baseUrl() + QLatin1Char('/') + key;
    auto item = view(url);
    // The policy is not a valid one, so the service answers 403 and the view keeps that status in
    // its error text.
    item->setCookieHeader(QStringLiteral("CloudFront-Policy=stale"));
    QTRY_COMPARE_WITH_TIMEOUT(item->status(), ControlledGifImage::Status::Error, 10000);
    QCOMPARE(item->errorString(), QStringLiteral("Failed to load image, status code: 403"));

    QStringList pairs;
    // A Set-Cookie header carries attributes after its first semicolon. Only the name=value part
    // before it is kept, and the parts are joined with "; " as a Cookie header wants them.
    for (const QByteArray &setCookie : m_service.state().signer.issue("/media/server/s9/", {"/media/server/s9/"}, 1h).setCookieHeaders)
        pairs.append(QString::fromUtf8(setCookie.left(setCookie.indexOf(';'))));
    // The source is not set again: the new cookie alone must start the retry.
    item->setCookieHeader(pairs.join(QStringLiteral("; ")));
    QTRY_COMPARE_WITH_TIMEOUT(item->status(), ControlledGifImage::Status::Ready, 10000);
    QCOMPARE(drawnColour(*item), QColor(Qt::magenta).rgb());

    // With an image shown, another cookie changes nothing.
    const qsizetype gets = m_service.requestLog().count("GET", QLatin1Char('/') + key);
    item->setCookieHeader(QStringLiteral("CloudFront-Policy=other"));
    deliverPostedEvents();
    QCOMPARE(item->status(), ControlledGifImage::Status::Ready);
    QCOMPARE(m_service.requestLog().count("GET", QLatin1Char('/') + key), gets);
}

void TestControlledGifImage::notifiesTheDrawnFramesInOrderAndNoneOnRelease()
{
    const QString gif = writeFile("notified.gif", ImageFixtures::animatedGif(8, 8, fourColours, {5, 5, 5, 5}));
    GifFrameNotifier notifier;
    QList<QRgb> received;
    connect(&notifier, &GifFrameNotifier::frameChanged, this, [&] {
        // A release is recorded as 0, which no drawn frame can give, since opaque colours have
        // their alpha bits set.
        received.append(notifier.frame().isNull() ? 0 : notifier.frame().pixel(0, 0));
    });
    auto item = view(gif);
    item->setFrameNotifier(&notifier);
    QTRY_COMPARE(item->status(), ControlledGifImage::Status::Ready);
    QTRY_VERIFY(!item->playing());
    // The intro's loop, then the first frame again; each frame once, as it is drawn.
    const QList<QRgb> loop{QColor(Qt::red).rgb(), QColor(Qt::green).rgb(), QColor(Qt::blue).rgb(),
                           QColor(Qt::yellow).rgb(), QColor(Qt::red).rgb()};
    QCOMPARE(received, loop);

    // Released at once when the source changes, before the new image is decoded.
    item->setSource(writeFile("next.png", ImageFixtures::png(4, 4, Qt::white)));
    // Checked without waiting: the old frame must be gone when setSource() returns.
    QVERIFY(notifier.frame().isNull());
    QTRY_COMPARE(notifier.frame().pixel(0, 0), QColor(Qt::white).rgb());

    item.reset();
    QVERIFY(notifier.frame().isNull());
    // Three more than the intro: the release on the new source, the white frame, and the release
    // when the view goes.
    QCOMPARE(received.size(), loop.size() + 3);
}

void TestControlledGifImage::mirrorShowsItsPlaceholderThenKeepsTheLastFrame()
{
    GifFrameNotifier notifier;
    GifFrameMirror mirror;
    mirror.setSize({16, 16});
    mirror.setFit(ControlledGifImage::Fit::Fill);
    mirror.setPlaceholder(&m_placeholderComponent);
    mirror.setFrameNotifier(&notifier);
    QCOMPARE(mirror.childItems().size(), 1);
    QCOMPARE(mirror.childItems().first()->objectName(), QStringLiteral("placeholder"));
    QCOMPARE(mirror.childItems().first()->size(), mirror.size());
    // The placeholder is a child item, so the mirror's own painting stays empty until a frame
    // arrives.
    QCOMPARE(drawnColour(mirror), qRgba(0, 0, 0, 0));

    auto item = view(writeFile("mirrored.png", ImageFixtures::png(4, 4, Qt::magenta)));
    item->setFrameNotifier(&notifier);
    QTRY_COMPARE(drawnColour(mirror), QColor(Qt::magenta).rgb());
    QTRY_COMPARE(mirror.childItems().size(), 0);

    // The image view releases its frame; the mirror's own handle keeps it drawable.
    item.reset();
    // The loader lets go of its images too, so the mirror's handle is the one that must keep the
    // pixels alive.
    ImageLoader::clear();
    QVERIFY(notifier.frame().isNull());
    QCOMPARE(drawnColour(mirror), QColor(Qt::magenta).rgb());
    QCOMPARE(mirror.childItems().size(), 0);

    // A mirror that goes while it shows its placeholder takes the placeholder with it.
    auto waiting = std::make_unique<GifFrameMirror>();
    waiting->setPlaceholder(&m_placeholderComponent);
    // No notifier is set here: a mirror without one shows its placeholder as well.
    const QPointer<QQuickItem> placeholder = waiting->childItems().value(0);
    QVERIFY(placeholder);
    waiting.reset();
    QVERIFY(!placeholder);
}

void TestControlledGifImage::mirrorSwitchedToAnotherNotifierTakesItsFrame()
{
    GifFrameNotifier first;
    GifFrameNotifier second;
    // Both frames are set before the mirror is attached, so it must take a notifier's current
    // frame on joining and not wait for the next change.
    first.setFrame(solid(Qt::red));
    second.setFrame(solid(Qt::green));
    GifFrameMirror mirror;
    mirror.setSize({16, 16});
    mirror.setFrameNotifier(&first);
    QCOMPARE(drawnColour(mirror), QColor(Qt::red).rgb());

    mirror.setFrameNotifier(&second);
    QCOMPARE(drawnColour(mirror), QColor(Qt::green).rgb());
    // The old notifier is no longer heard; the new one is.
    first.setFrame(solid(Qt::blue));
    QCOMPARE(drawnColour(mirror), QColor(Qt::green).rgb());
    second.setFrame(solid(Qt::yellow));
    QCOMPARE(drawnColour(mirror), QColor(Qt::yellow).rgb());
}

// A full-size still picture stretched over the box is drawn from its texture alone; the pixels
// come back from the kept bytes when the texture goes (another window) or the picture is
// drawn another way, and mirrors get a small copy.
void TestControlledGifImage::fullSizeStillFrameStaysOnlyInItsTextureAndComesBackWhenThatIsLost()
{
    QImage picture(1200, 800, QImage::Format_RGB32);
    picture.fill(Qt::magenta);
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    picture.save(&buffer, "PNG");
    GifFrameNotifier notifier;
    // The box has the picture's 3:2 shape. Full size and Fill are set before the load ends, as the
    // texture-only state depends on both.
    auto item = view(writeFile("full.png", png), {300, 200});
    item->setDecodeFullSize(true);
    item->setFit(ControlledGifImage::Fit::Fill);
    item->setFrameNotifier(&notifier);

    QQuickWindow first;
    first.resize(320, 240);
    // This sets the visual parent only; the unique_ptr still owns the item.
    item->setParentItem(first.contentItem());
    first.show();
    QTRY_VERIFY(item->frameOnlyInTexture());
    QCOMPARE(item->status(), ControlledGifImage::Status::Ready);
    // The painter has no pixels left to draw, while the window grab below shows the picture from
    // its texture.
    QCOMPARE(drawnColour(*item), qRgba(0, 0, 0, 0));
    QTRY_COMPARE(notifier.frame().height(), ControlledGifImage::previewSide);
    // The copy keeps the 3:2 shape: a width of 768 goes with a height of 512.
    QCOMPARE(notifier.frame().width(), 768);
    QCOMPARE(notifier.frame().pixel(10, 10), QColor(Qt::magenta).rgb());
    QCOMPARE(first.grabWindow().pixel(150, 100), QColor(Qt::magenta).rgb());

    // Taken while the first window shows the picture. The counts below are exact, so they also
    // catch a picture that is decoded more often than needed.
    const int decodes = ImageLoader::decodesRun();
    QQuickWindow second;
    second.resize(320, 240);
    second.show();
    item->setParentItem(second.contentItem());
    // Still true from the first window until the new one finds no texture: the picture on
    // screen is what says the decode has come back.
    QTRY_COMPARE(second.grabWindow().pixel(150, 100), QColor(Qt::magenta).rgb());
    QCOMPARE(ImageLoader::decodesRun(), decodes + 1);
    QTRY_VERIFY(item->frameOnlyInTexture());

    // Drawn by the painter, the picture keeps its pixels.
    item->setFit(ControlledGifImage::Fit::Contain);
    // The second extra decode: the painter needs the pixels, and the texture-only state had given
    // them up.
    QTRY_COMPARE(ImageLoader::decodesRun(), decodes + 2);
    QTRY_VERIFY(!item->frameOnlyInTexture());
    QTRY_COMPARE(drawnColour(*item), QColor(Qt::magenta).rgb());
    QCOMPARE(second.grabWindow().pixel(150, 100), QColor(Qt::magenta).rgb());
    QCOMPARE(item->status(), ControlledGifImage::Status::Ready);
}

// A still picture painted at the view's size is drawn from its texture alone once that is made,
// over its opaque backdrop in the corners; a new size decodes it again from its source at the
// new decode size, and a mirror that comes later gets the frame decoded again and kept.
void TestControlledGifImage::paintedStillFrameStaysOnlyInItsTextureAndIsDecodedAgainAtANewSize()
{
    const QString png = writeFile("painted.png", ImageFixtures::png(800, 450, Qt::magenta));
    QQuickWindow window;
    window.resize(420, 300);
    auto item = view(png, {320, 180});
    item->setCornerRadius(8);
    item->setBackdrop(Qt::black);
    item->setParentItem(window.contentItem());
    window.show();
    QTRY_VERIFY(item->frameOnlyInTexture());
    QCOMPARE(item->status(), ControlledGifImage::Status::Ready);
    // With the pixels gone, paint() leaves only the backdrop, so even the centre is black.
    QCOMPARE(drawnColour(*item), QColor(Qt::black).rgb());
    QImage shown = window.grabWindow();
    QCOMPARE(shown.pixel(160, 90), QColor(Qt::magenta).rgb());
    // The very corner lies outside the curve of radius 8, so the backdrop shows there and not the
    // picture.
    QCOMPARE(shown.pixel(0, 0), QColor(Qt::black).rgb());

    const int decodes = ImageLoader::decodesRun();
    item->setSize({200, 112});
    // The new box of 200 x 112 is decoded at 256 x 128, which differs from the decode for 320 x
    // 180, so one new decode is due.
    QTRY_COMPARE(item->loadedDecodeSize(), QSize(256, 128));
    QTRY_VERIFY(item->frameOnlyInTexture());
    QCOMPARE(ImageLoader::decodesRun(), decodes + 1);
    shown = window.grabWindow();
    QCOMPARE(shown.pixel(100, 56), QColor(Qt::magenta).rgb());
    // Not the old picture stretched: the window's own colour past the new size.
    QCOMPARE(shown.pixel(300, 150), QColor(Qt::white).rgb());

    GifFrameNotifier notifier;
    // The view has no pixels to hand over at this point, so the frame arrives only after another
    // decode, the second since the count was taken.
    item->setFrameNotifier(&notifier);
    QTRY_VERIFY(!notifier.frame().isNull());
    QCOMPARE(notifier.frame().pixel(10, 10), QColor(Qt::magenta).rgb());
    QCOMPARE(ImageLoader::decodesRun(), decodes + 2);
    // The pixels now stay in memory for the notifier, so the painter can draw the picture again
    // where it drew only the backdrop before.
    QVERIFY(!item->frameOnlyInTexture());
    QCOMPARE(window.grabWindow().pixel(100, 56), QColor(Qt::magenta).rgb());
    QCOMPARE(drawnColour(*item), QColor(Qt::magenta).rgb());
}

// The tests open Quick windows, which need the GUI application that this macro creates.
QTEST_MAIN(TestControlledGifImage)
#include "tst_controlled_gif_image.moc"
