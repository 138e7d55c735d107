/*
 * These tests render format pills, avatars and pictures in a real window and check properties,
 * tooltip labels and single pixels. Each test passes inline QML to show(), which replaces the view
 * and returns its root, then looks items up by object name or by walking the visual tree. Pictures
 * are small one-colour PNGs set through a root property after loading, so the bindings have to
 * carry them to the item. Pixels come from grab(), which renders one item alone, or from
 * grabWindow(), which includes the window's black background. Since loading and drawing are
 * asynchronous, the first check after a change usually retries.
 */
#include "support/image_fixtures.h"
#include "features/dashboard/widgets/server_content/media/navigation/upload/models/supported_media.h"
#include "shared/services/app_services.h"
#include "shared/widgets/supported_formats_pills/supported_formats.h"
#include "support/qml_view.h"
#include "support/scene_points.h"

#include <QQuickItem>
#include <QQuickItemGrabResult>
#include <QQuickView>
#include <QTest>
#include <QtQml/qqmlextensionplugin.h>

#include <functional>
#include <memory>

Q_IMPORT_QML_PLUGIN(CorvalenPlugin)

// Avatars and format pills in a real window.
class TestImagesUi : public QObject
{
    Q_OBJECT
private slots:
    // Start-up hands the accepted types to the pills.
    void initTestCase() { SupportedFormats::instance().setTable(SupportedMediaLists::formatsTable()); }
    // Destroys the scene after each test, so pointers obtained from show() or find() must not be
    // kept beyond it.
    void cleanup() { m_view.reset(); }
    void pillTooltipsListTheTableWithoutJpeg();
    void avatarFallsBackToTheDefaultPicture();
    void imageViewShowsEachNewPictureAtItsSize();
    void backdropFillsTheLetterboxAndTheRoundedCorners();

private:
    QQuickItem *show(const QByteArray &qml);
    // Searches by QObject parentage, so it misses Repeater delegates; itemsBelow() is for those.
    QQuickItem *find(const char *name) const { return m_view->rootObject()->findChild<QQuickItem *>(QLatin1String(name)); }
    QImage grab(QQuickItem *item);

    // Declared before the view, so it outlives the view when the test object is destroyed.
    AppServices m_services;
    std::unique_ptr<QQuickView> m_view;
};

QQuickItem *TestImagesUi::show(const QByteArray &qml)
{
    m_view = createQmlView(qml);
    if (!m_view)
        return nullptr;
    // A known colour behind the scene, against which the tests recognise pixels that no item
    // covers.
    m_view->setColor(Qt::black);
    m_view->show();
    // Grabs and hover need a window that is on screen, so one that is never exposed counts as a
    // failure, and callers check for null.
    return QTest::qWaitForWindowExposed(m_view.get()) ? m_view->rootObject() : nullptr;
}

QImage TestImagesUi::grab(QQuickItem *item)
{
    // The grab finishes later, on a signal. Holding the shared pointer to the end of the function
    // keeps the result object alive until then.
    const auto result = item->grabToImage();
    if (!result)
        return {};
    QImage image;
    QObject::connect(result.data(), &QQuickItemGrabResult::ready, this, [&] { image = result->image(); });
    // A null image stands for "not ready yet"; qWaitFor() runs the event loop so that the signal
    // can arrive, and after 5 seconds the caller gets a null image.
    if (!QTest::qWaitFor([&] { return !image.isNull(); }, 5000))
        return {};
    return image;
}

namespace {

// Items below `item` in the visual tree (Repeater delegates have no QObject parent).
void collect(QQuickItem *item, const std::function<bool(QQuickItem *)> &match, QList<QQuickItem *> &found)
{
    // Goes depth first and also searches below a match, so nested matches are all found; the
    // starting item itself is not tested.
    for (QQuickItem *child : item->childItems()) {
        if (match(child))
            found.append(child);
        collect(child, match, found);
    }
}

QList<QQuickItem *> itemsBelow(QQuickItem *item, const std::function<bool(QQuickItem *)> &match)
{
    QList<QQuickItem *> found;
    collect(item, match, found);
    return found;
}

} // namespace

void TestImagesUi::pillTooltipsListTheTableWithoutJpeg()
{
    QQuickItem *root = show(R"(Item {
        width: 400; height: 300
        SupportedFormatsPills {
            objectName: "pills"
            anchors.centerIn: parent
            height: 22
            categories: [SupportedFormatsCategory.Video, SupportedFormatsCategory.Image, SupportedFormatsCategory.Audio]
            sizeLimit: "500 MB"
        }
    })");
    QVERIFY(root);
    // Reading a property that an item lacks gives an invalid QVariant, so the pills are recognised
    // by having a `tooltipTitle`.
    QList<QQuickItem *> pills = itemsBelow(find("pills"), [](QQuickItem *item) {
        return item->property("tooltipTitle").isValid();
    });
    QCOMPARE(pills.size(), 3);
    // Sorted from left to right, so the indices follow the `categories` list: 0 is video, 1 is
    // image, 2 is audio.
    std::sort(pills.begin(), pills.end(), [](QQuickItem *a, QQuickItem *b) { return a->x() < b->x(); });
    QCOMPARE(pills[1]->property("tooltipTitle").toString(), QStringLiteral("Image Formats   up to 500 MB"));

    // The tooltip lives in whichever overlay layer the window has; look for it from the window's root.
    const auto shownChips = [this]() {
        // Collects the labels from every chip flow in the window, so a tooltip that had not gone
        // away would add its chips to the list. Children without a `label` are skipped.
        QStringList labels;
        for (QQuickItem *flow : itemsBelow(m_view->contentItem(), [](QQuickItem *item) {
                 return item->objectName() == QLatin1String("formatChips");
             }))
            for (QQuickItem *chip : flow->childItems())
                if (chip->property("label").isValid())
                    labels.append(chip->property("label").toString());
        return labels;
    };
    const auto hover = [this](QQuickItem *pill) {
        QTest::mouseMove(m_view.get(), centreOf(pill));
    };
    const auto tooltipShown = [](QQuickItem *pill) {
        return pill->property("tooltipState").value<QObject *>()->property("inOverlay").toBool();
    };

    // Nothing is shown before the pointer moves, so the later lists must come from hovering.
    QVERIFY(shownChips().isEmpty());
    // No waiting time: the tooltip is up as soon as the pointer is over the pill.
    hover(pills[1]);
    QTRY_VERIFY_WITH_TIMEOUT(tooltipShown(pills[1]), 500);
    // The whole list is compared in order, so an extra JPEG beside JPG would fail.
    QTRY_COMPARE(shownChips(), (QStringList{"JPG", "PNG", "GIF", "WEBP", "BMP", "HEIC", "HEIF"}));
    // Saves a picture of the tooltip only when the variable gives a file path, and waits for the
    // entrance to reach 1.0 so that it is not caught half drawn.
    if (qEnvironmentVariableIsSet("CORVALEN_SCREENSHOT")) {
        QObject *entrance = pills[1]->property("tooltipState").value<QObject *>()->property("controller").value<QObject *>();
        QTRY_COMPARE(entrance->property("value").toReal(), 1.0);
        m_view->grabWindow().save(qEnvironmentVariable("CORVALEN_SCREENSHOT"));
    }

    hover(pills[2]);
    QTRY_VERIFY(!tooltipShown(pills[1]));
    // Only the first two audio labels are checked; the video list below is compared in full.
    QTRY_COMPARE(shownChips().mid(0, 2), (QStringList{"MP3", "M4A"}));
    hover(pills[0]);
    QTRY_COMPARE(shownChips(), (QStringList{"MP4", "MOV", "WEBM", "MKV", "M4V"}));
}

void TestImagesUi::avatarFallsBackToTheDefaultPicture()
{
    // One avatar for each case: a source of blanks only, a file that does not exist, and picture
    // bytes given together with a source that cannot load.
    QQuickItem *root = show(R"(Row {
        property var pictureBytes
        UserAvatar { objectName: "blank"; size: 40; source: "   " }
        UserAvatar { objectName: "broken"; size: 40; source: "/nowhere/picture.png" }
        UserAvatar { objectName: "bytes"; size: 40; source: "https://example.invalid/x.png"; bytes: parent.pictureBytes }
    })");
    QVERIFY(root);
    root->setProperty("pictureBytes", ImageFixtures::png(8, 8, QColor(0, 200, 0)));
    QQuickItem *blank = find("blank");
    QQuickItem *broken = find("broken");
    QQuickItem *bytes = find("bytes");
    QVERIFY(blank->property("showsDefault").toBool());
    // A missing file is known only after the load has been tried, so this check retries, while the
    // blank source must show the default at once.
    QTRY_VERIFY(broken->property("showsDefault").toBool());
    // The pixel is the centre of the 40-pixel avatar; green there shows that the bytes win over
    // the source.
    QTRY_COMPARE(grab(bytes).pixelColor(20, 20), QColor(0, 200, 0));
    QVERIFY(!bytes->property("showsDefault").toBool());

    // The default picture itself: the grey head on the outline colour, with rounded corners.
    const QImage fallback = grab(blank);
    QCOMPARE(fallback.pixelColor(20, 15).red(), 0x7A);
    QCOMPARE(fallback.pixelColor(3, 20), QColor(0x20, 0x20, 0x25));
    // The grab holds the item without the window behind it, so a cut-off corner shows up as
    // transparency and not as black.
    QVERIFY(fallback.pixelColor(0, 0).alpha() < 255);
}

// The drawn frame follows the view: a new picture replaces the old one on screen, and a larger
// box is covered whole, its corners still rounded.
void TestImagesUi::imageViewShowsEachNewPictureAtItsSize()
{
    // The view fills only the top left quarter of the scene at first, so (60, 60) lies outside it
    // until the resize.
    QQuickItem *root = show(R"(Item {
        width: 80; height: 80
        property var pictureBytes
        ControlledGifImage { objectName: "view"; width: 40; height: 40; bytes: parent.pictureBytes; cornerRadius: 8 }
    })");
    QVERIFY(root);
    QQuickItem *view = find("view");
    root->setProperty("pictureBytes", ImageFixtures::png(8, 8, QColor(0, 200, 0)));
    QTRY_COMPARE(m_view->grabWindow().pixelColor(20, 20), QColor(0, 200, 0));
    QCOMPARE(m_view->grabWindow().pixelColor(60, 60), QColor(Qt::black));

    root->setProperty("pictureBytes", ImageFixtures::png(8, 8, QColor(200, 0, 0)));
    QTRY_COMPARE(m_view->grabWindow().pixelColor(20, 20), QColor(200, 0, 0));

    // Only the size changes here; the red picture already set has to be drawn again to cover the
    // new area.
    view->setSize(QSizeF(80, 80));
    QTRY_COMPARE(m_view->grabWindow().pixelColor(60, 60), QColor(200, 0, 0));
    // With a radius of 8, the centre of the corner pixel is about 10.6 from the arc's centre at
    // (8, 8), so it lies outside the curve and the window shows.
    QCOMPARE(m_view->grabWindow().pixelColor(0, 0), QColor(Qt::black));
    QCOMPARE(m_view->grabWindow().pixelColor(79, 79), QColor(Qt::black));
}

// A host that draws no panel under the picture relies on the backdrop for every pixel the
// picture leaves: the bars of a contained picture and the cut-off corners.
void TestImagesUi::backdropFillsTheLetterboxAndTheRoundedCorners()
{
    QQuickItem *root = show(R"(Item {
        width: 80; height: 80
        property var pictureBytes
        ControlledGifImage {
            objectName: "view"; width: 80; height: 40; bytes: parent.pictureBytes
            fit: ControlledGifImage.Contain; cornerRadius: 8; backdrop: "#0E0E10"
        }
    })");
    QVERIFY(root);
    // Fitting 10x20 into 80x40 scales by 2, the smaller of 8 and 2. The picture becomes 20x40 and,
    // centred, covers x from 30 to 50, leaving a bar of 30 on each side.
    root->setProperty("pictureBytes", ImageFixtures::png(10, 20, QColor(0, 200, 0)));
    const QColor backdrop(0x0E, 0x0E, 0x10);
    QTRY_COMPARE(m_view->grabWindow().pixelColor(40, 20), QColor(0, 200, 0));
    // Taken once the picture is on screen; the checks that follow all read this same frame.
    const QImage shown = m_view->grabWindow();
    QCOMPARE(shown.pixelColor(5, 20), backdrop);
    QCOMPARE(shown.pixelColor(75, 20), backdrop);
    QCOMPARE(shown.pixelColor(0, 0), backdrop);
    QCOMPARE(shown.pixelColor(79, 39), backdrop);
    // Below the view the window shows again.
    QCOMPARE(shown.pixelColor(40, 60), QColor(Qt::black));

    // With a transparent backdrop the same bar and corner must show the window's black, which also
    // proves that a later change is redrawn.
    find("view")->setProperty("backdrop", QColor(Qt::transparent));
    QTRY_COMPARE(m_view->grabWindow().pixelColor(5, 20), QColor(Qt::black));
    QCOMPARE(m_view->grabWindow().pixelColor(0, 0), QColor(Qt::black));
}

QTEST_MAIN(TestImagesUi)
#include "tst_images_ui.moc"
