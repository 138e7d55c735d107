/*
 * Runs the shared QML controls in a real, active window and checks them in two ways: by their
 * properties after synthetic mouse and key events, and by grabbing the window and comparing
 * pixels. Most picture tests lay the control and a reference side by side in one scene, so that
 * both go through the same renderer, and measure them with compareSideBySide(). The tests open
 * their window with show() or createQmlView(), reach items by objectName through find(), and leave
 * the closing to cleanup(). Pixel positions are taken directly from QML coordinates, so the
 * picture tests need a device pixel ratio of 1.
 */
#include <QPainter>
#include <QPointer>
#include <QQuickItem>
#include <QQuickView>
#include <QSignalSpy>
#include <QTest>
#include <QtQml/qqmlextensionplugin.h>

#include <memory>

#include "core/frame/app_frame.h"
#include "shared/services/app_services.h"
#include "shared/widgets/banner_notification_state.h"
#include "shared/widgets/box_shadow.h"
#include "shared/widgets/scroll_fade_container_state.h"
#include "support/posted_events.h"
#include "support/qml_view.h"

Q_IMPORT_QML_PLUGIN(CorvalenPlugin)

namespace {
// How far apart two side-by-side pictures are: the largest channel difference between each
// pixel of `ours` and the pixel `apart` to its right, where it is, their mean, and how many of ours are lit.
struct Comparison
{
    // Alpha is left out: the difference of a pixel is the largest among red, green and blue, from
    // 0 to 255.
    int worst = 0;
    QPoint worstAt;
    // Guards against a false pass: two blank pictures would be equal, so callers also require a
    // minimum of lit pixels.
    int lit = 0;
    qint64 total = 0;
    int pixels = 0;

    // An empty comparison gives 0 instead of dividing by zero.
    double mean() const { return pixels ? double(total) / pixels : 0.0; }
    QString text() const { return QStringLiteral("%1 apart at (%2, %3)").arg(worst).arg(worstAt.x()).arg(worstAt.y()); }
};

// The area `ours` shifted right by `apart` must still lie inside the picture. With QRect(0, 0,
// 240, 160) and 240 apart, column 0 is compared with 240 and column 239 with 479. `isLit` takes a
// colour and tells whether it belongs to the drawn content and not to the background.
template<typename Lit>
Comparison compareSideBySide(const QImage &shown, const QRect &ours, int apart, Lit isLit)
{
    Comparison result;
    // QRect's bottom() and right() are the last row and column inside it, hence the inclusive
    // bounds.
    for (int y = ours.top(); y <= ours.bottom(); ++y) {
        for (int x = ours.left(); x <= ours.right(); ++x) {
            const QColor mine = shown.pixelColor(x, y);
            const QColor theirs = shown.pixelColor(x + apart, y);
            // For example, (10, 20, 30) against (12, 15, 30) differs by 2, 5 and 0, which counts
            // as 5.
            const int difference = std::max({std::abs(mine.red() - theirs.red()), std::abs(mine.green() - theirs.green()),
                                             std::abs(mine.blue() - theirs.blue())});
            result.total += difference;
            ++result.pixels;
            // Strictly greater, so worstAt names the first pixel with the largest difference, in
            // reading order.
            if (difference > result.worst) {
                result.worst = difference;
                result.worstAt = QPoint(x, y);
            }
            // Judged on our side alone; the bool adds 1 or 0.
            result.lit += isLit(mine);
        }
    }
    return result;
}
} // namespace

// The shared controls in a real window: input, focus, presses, fades and the banner slot.
class TestComponentsUi : public QObject
{
    Q_OBJECT
private slots:
    // Run by Qt Test after each test function and each data row, also when one has failed, so the
    // next starts without a window.
    void cleanup()
    {
        // AppFrame is a singleton that outlives the window, and one test makes an item of that
        // window its overlay host. The host is cleared first, before the window and its items are
        // destroyed.
        AppFrame::instance().setOverlayHost(nullptr);
        m_view.reset();
    }
    void formFieldLengthEnterAndEye();
    void gradientButtonStates();
    void gradientFadesInOnFirstShow();
    void shadowOfAnyBoxIsItsWholePicture_data();
    void shadowOfAnyBoxIsItsWholePicture();
    void shadowWithItsFillLooksLikeARectangleOverIt_data();
    void shadowWithItsFillLooksLikeARectangleOverIt();
    void resourceImageLooksLikeQtQuickImage();
    void tintedIconsSharingAPictureKeepTheirOwnColourAndSize();
    void gradientMaskLooksLikeQt5CompatLinearGradient();
    void scrollFadeOverItsBackdropLooksLikeTheMask_data();
    void scrollFadeOverItsBackdropLooksLikeTheMask();
    void scrollFadeStripsLookLikeAWholeMaskedLayer_data();
    void scrollFadeStripsLookLikeAWholeMaskedLayer();
    void blurLooksLikeQt5CompatGaussianBlur_data();
    void blurLooksLikeQt5CompatGaussianBlur();
    void titleShadowLooksLikeQt5CompatDropShadow();
    void firstFrameGateOpensOnceItsWindowShows();
    void bannerSlotKeepsSameCard();
    void hiddenConfirmationOverlayLetsClicksThrough();
    void hiddenShimmerStandsStill();
    void inkWellRightClickKeepsFocusAndLeftClickReleasesIt();
    void tooltipAndNotificationInTheOverlay();
    void popUpsLieInTheZoomedOverlayHost();

private:
    QQuickItem *show(const QByteArray &qml);
    QQuickItem *find(const char *name) const;

    // Declared before m_view and therefore destroyed after it, so a view still open at the end
    // does not outlive the services.
    AppServices m_services;
    std::unique_ptr<QQuickView> m_view;
};

// Opens a window on the given QML, replacing any earlier one, and returns its root once the window
// is exposed and active. A null result means that the QML did not load or the window did not get
// that far; callers check it first.
QQuickItem *TestComponentsUi::show(const QByteArray &qml)
{
    m_view = createQmlView(qml);
    if (!m_view)
        return nullptr;
    // Whatever a scene leaves uncovered shows black. The icon tests build on that: they measure a
    // tint over black and treat an all-black picture as nothing drawn.
    m_view->setColor(Qt::black);
    m_view->show();
    if (!QTest::qWaitForWindowExposed(m_view.get()))
        return nullptr;
    m_view->requestActivate();
    // Key events and active focus work only in an active window, so being exposed is not enough
    // for the input tests.
    if (!QTest::qWaitForWindowActive(m_view.get()))
        return nullptr;
    return m_view->rootObject();
}

// Searches at any depth below the root, but not the root itself, and returns null when the name is
// missing. Pop-ups placed in the window's overlay are looked up from contentItem() or the overlay
// host instead.
QQuickItem *TestComponentsUi::find(const char *name) const
{
    return m_view->rootObject()->findChild<QQuickItem *>(QLatin1String(name));
}

void TestComponentsUi::formFieldLengthEnterAndEye()
{
    // The aliases and counters on the root let the test read results without reaching into the
    // controls. The link between the two fields is there as something Enter has to skip.
    QQuickItem *root = show(R"(Column {
        width: 300; height: 200
        property int submitted: 0
        TextController { id: first }
        TextController { id: second; text: "pw" }
        FormTextField { objectName: "first"; width: 300; controller: first; maxLength: 5 }
        GradientText { text: "Forgot password?"; TapHandler {} }
        FormTextField { objectName: "second"; width: 300; controller: second; obscureText: true
                        submitAction: () => parent.submitted++ }
        property alias firstText: first.text
    })");
    QVERIFY(root);
    // The field wraps its real text input; that inner item takes the focus and holds echoMode.
    auto *first = find("first")->property("input").value<QQuickItem *>();
    auto *second = find("second")->property("input").value<QQuickItem *>();
    first->forceActiveFocus();
    // Iterating over a QByteArray leaves out the terminating zero that a plain string literal
    // would include. Eight letters are typed into a field with maxLength 5, so "abcde" remains.
    for (char c : QByteArray("abcdefgh"))
        QTest::keyClick(m_view.get(), c);
    QCOMPARE(root->property("firstText").toString(), QStringLiteral("abcde"));
    // No counter: the field is exactly its own height.
    QCOMPARE(find("first")->height(), 40.0);

    // Enter on a field without a submit action moves on, past the eye and the link, to the next field.
    QTest::keyClick(m_view.get(), Qt::Key_Return);
    QVERIFY(second->hasActiveFocus());
    // The second field does have a submit action, so Return calls it.
    QTest::keyClick(m_view.get(), Qt::Key_Return);
    QCOMPARE(root->property("submitted").toInt(), 1);

    // The eye shows the password until tapped again.
    QCOMPARE(second->property("echoMode").toInt(), 2);  // Password
    auto *eye = find("second")->findChild<QQuickItem *>("eye");
    QVERIFY(eye && eye->isVisible());
    // Synthetic mouse events take window coordinates, so a point inside the eye is mapped to the
    // scene first.
    QTest::mouseClick(m_view.get(), Qt::LeftButton, {}, eye->mapToScene(QPointF(9, 9)).toPoint());
    QCOMPARE(second->property("echoMode").toInt(), 0);  // Normal
}

void TestComponentsUi::gradientButtonStates()
{
    // The button's states are driven through aliases on the root, one property at a time, so the
    // checks below also cover the transitions from the state before.
    QQuickItem *root = show(R"(Column {
        width: 300; height: 200
        property int presses: 0
        property alias enabledFlag: button.buttonEnabled
        property alias loadingFlag: button.loading
        property alias progressValue: button.progress
        GradientButton { id: button; objectName: "button"; width: 300; text: "Log In"; onPressed: parent.presses++ }
    })");
    QVERIFY(root);
    QQuickItem *button = find("button");
    // Half of the 300 wide button across and 20 down, in window coordinates; used for all clicks
    // and for the hover.
    const QPoint centre = button->mapToScene(QPointF(150, 20)).toPoint();

    QTest::mouseClick(m_view.get(), Qt::LeftButton, {}, centre);
    QCOMPARE(root->property("presses").toInt(), 1);

    root->setProperty("enabledFlag", false);
    // The count stays at 1: a disabled button swallows the click.
    QTest::mouseClick(m_view.get(), Qt::LeftButton, {}, centre);
    QCOMPARE(root->property("presses").toInt(), 1);
    // The cursor shape follows hover, so the pointer is moved onto the button before it is read.
    QTest::mouseMove(m_view.get(), centre);
    QTRY_COMPARE(m_view->cursor().shape(), Qt::ForbiddenCursor);
    QTRY_COMPARE(button->findChild<QQuickItem *>("label")->property("color").value<QColor>(), QColor::fromRgba(0xFF7A7A83));
    QTRY_COMPARE(button->findChild<QQuickItem *>("gradient")->opacity(), 0.0);  // the 300 ms fade

    // Loading while disabled: plain face, spinner, no presses.
    root->setProperty("loadingFlag", true);
    // The state changes of loading are immediate, so these checks do not wait, unlike those on the
    // fade.
    QVERIFY(button->findChild<QQuickItem *>("spinner")->isVisible());
    QVERIFY(!button->findChild<QQuickItem *>("label")->isVisible());
    QCOMPARE(button->findChild<QQuickItem *>("gradient")->opacity(), 0.0);

    // Loading outranks being enabled: the button still takes no press and its gradient stays
    // hidden.
    root->setProperty("enabledFlag", true);
    QTest::mouseClick(m_view.get(), Qt::LeftButton, {}, centre);
    QCOMPARE(root->property("presses").toInt(), 1);
    QCOMPARE(button->findChild<QQuickItem *>("gradient")->opacity(), 0.0);

    // Once a progress value is set, the circle takes the place of the spinner.
    root->setProperty("progressValue", 0.4);
    QVERIFY(button->findChild<QQuickItem *>("progressCircle")->isVisible());
    QVERIFY(!button->findChild<QQuickItem *>("spinner")->isVisible());

    // With loading over and the button enabled, the face comes back. The pointer has not left the
    // button, so the cursor has to change without another move.
    root->setProperty("loadingFlag", false);
    QTRY_COMPARE(m_view->cursor().shape(), Qt::PointingHandCursor);
    QTRY_COMPARE(button->findChild<QQuickItem *>("gradient")->opacity(), 1.0);
    QVERIFY(button->findChild<QQuickItem *>("label")->isVisible());
}

void TestComponentsUi::gradientFadesInOnFirstShow()
{
    QQuickItem *root = show(R"(Item { width: 100; height: 100
        GradientButtonMini { objectName: "mini"; icon: "assets/icons/checkmark.svg" } })");
    QVERIFY(root);
    QQuickItem *gradient = find("mini")->findChild<QQuickItem *>("gradient");
    // Read right after the window became active, while the fade must still be under way; anything
    // slow put before this line could let the fade finish and fail the test.
    const qreal early = gradient->opacity();
    QVERIFY2(early < 1.0, qPrintable(QString::number(early)));
    QTRY_COMPARE_WITH_TIMEOUT(gradient->opacity(), 1.0, 1000);
}

void TestComponentsUi::shadowOfAnyBoxIsItsWholePicture_data()
{
    // A bottomRadius of -1 stands for "same as radius", which is how the test resolves it when it
    // calls BoxShadow::render().
    QTest::addColumn<QSize>("box");
    QTest::addColumn<qreal>("radius");
    QTest::addColumn<qreal>("bottomRadius");
    QTest::newRow("panel") << QSize(625, 433) << 12.0 << -1.0;
    QTest::newRow("field, stretched across only") << QSize(569, 44) << 5.0 << -1.0;
    // Differing radii make sure that the top and bottom corners are not swapped or both taken from
    // one value.
    QTest::newRow("square top, round bottom") << QSize(300, 260) << 0.0 << 12.0;
    QTest::newRow("small, not stretched") << QSize(40, 30) << 5.0 << -1.0;
}

// The item draws a large box's shadow from a small picture, stretched in the middle: on screen
// it must be the same as the whole picture drawn one to one.
void TestComponentsUi::shadowOfAnyBoxIsItsWholePicture()
{
    QFETCH(QSize, box);
    QFETCH(qreal, radius);
    QFETCH(qreal, bottomRadius);
    const int m = BoxShadow::margin();
    // Leaves room for the whole shadow plus 3 pixels at the sides and 5 above and below. Since the
    // two differ, a picture placed with its axes swapped would not match.
    const QPoint at(m + 3, m + 5);
    QQuickItem *root = show(QStringLiteral("Item { width: %1; height: %2\n"
                                           "  BoxShadow { x: %3; y: %4; width: %5; height: %6; radius: %7; bottomRadius: %8 } }")
                                .arg(box.width() + 2 * m + 6).arg(box.height() + 2 * m + 10).arg(at.x()).arg(at.y())
                                .arg(box.width()).arg(box.height()).arg(radius).arg(bottomRadius).toUtf8());
    QVERIFY(root);
    // Replaces the black set by show(), on which a dark shadow would leave no trace.
    m_view->setColor(Qt::white);
    const QImage shown = m_view->grabWindow().convertToFormat(QImage::Format_RGB32);
    // Also confirms that one QML unit is one pixel; otherwise the two pictures could not be
    // compared point by point.
    QCOMPARE(shown.size(), QSize(box.width() + 2 * m + 6, box.height() + 2 * m + 10));

    QImage expected(shown.size(), QImage::Format_RGB32);
    expected.fill(Qt::white);
    QPainter painter(&expected);
    // The rendered picture includes the margin around the box, so it starts that far above and to
    // the left of where the box itself lies.
    painter.drawImage(at - QPoint(m, m), BoxShadow::render(box, radius, bottomRadius < 0 ? radius : bottomRadius, 1.0));
    painter.end();

    int worst = 0;
    QPoint worstAt;
    for (int y = 0; y < shown.height(); ++y) {
        for (int x = 0; x < shown.width(); ++x) {
            const int difference = std::abs(qRed(shown.pixel(x, y)) - qRed(expected.pixel(x, y)));
            if (difference > worst) {
                worst = difference;
                worstAt = QPoint(x, y);
            }
        }
    }
    // Blending on the GPU and in QPainter may round one step apart.
    QVERIFY2(worst <= 1, qPrintable(QStringLiteral("%1 apart at (%2, %3)").arg(worst).arg(worstAt.x()).arg(worstAt.y())));
}

// The title bar's icon no longer goes through Qt Quick's Image; it must look the same.
void TestComponentsUi::resourceImageLooksLikeQtQuickImage()
{
    // The 36 pixel source is shown smaller, at 18, and larger, at 40, so both directions of
    // scaling are compared.
    QQuickItem *root = show(R"(Row {
        Image { width: 18; height: 18; source: "qrc:/assets/images/app_icon.png"; sourceSize: Qt.size(36, 36)
                smooth: true }
        ResourceImage { width: 18; height: 18; source: "qrc:/assets/images/app_icon.png"; sourceSize: Qt.size(36, 36) }
        ResourceImage { width: 40; height: 40; source: "qrc:/assets/images/app_icon.png"; sourceSize: Qt.size(36, 36) }
        Image { width: 40; height: 40; source: "qrc:/assets/images/app_icon.png"; sourceSize: Qt.size(36, 36)
                smooth: true }
    })");
    QVERIFY(root);
    const QImage shown = m_view->grabWindow();
    // The row places its four pictures at x = 0, 18, 36 and 76. They must be identical, with no
    // tolerance.
    QCOMPARE(shown.copy(18, 0, 18, 18), shown.copy(0, 0, 18, 18));
    QCOMPARE(shown.copy(36, 0, 40, 40), shown.copy(76, 0, 40, 40));
    // If neither type had drawn anything, the comparisons above would hold too; a pixel in the
    // middle that is not black rules that out.
    QVERIFY(shown.pixelColor(9, 9) != QColor(Qt::black));
}

namespace {
// The colour of an icon's most opaque pixel over black: its tint.
QColor tintOf(const QImage &icon)
{
    // Starts from black, so a picture with nothing in it gives black back.
    QColor strongest(Qt::black);
    for (int y = 0; y < icon.height(); ++y) {
        for (int x = 0; x < icon.width(); ++x) {
            const QColor pixel = icon.pixelColor(x, y);
            // Edge pixels are blended with the black behind them and come out darker. A
            // half-covered red pixel, (128, 0, 0), sums to 128 and loses to a full one at 255.
            if (pixel.red() + pixel.green() + pixel.blue() > strongest.red() + strongest.green() + strongest.blue())
                strongest = pixel;
        }
    }
    return strongest;
}
} // namespace

// Icons of the same picture, size and colour draw one shared texture; a change of one icon's
// colour or size gives it its own and leaves the others as they were.
void TestComponentsUi::tintedIconsSharingAPictureKeepTheirOwnColourAndSize()
{
    // The first two icons have everything in common, the third differs in colour and the fourth in
    // size, so sharing and not sharing are both covered.
    QQuickItem *root = show(R"(Row {
        TintedSvgIcon { objectName: "first"; width: 24; height: 24; source: "assets/icons/comments.svg"; colour: "#FF0000" }
        TintedSvgIcon { objectName: "second"; width: 24; height: 24; source: "assets/icons/comments.svg"; colour: "#FF0000" }
        TintedSvgIcon { objectName: "green"; width: 24; height: 24; source: "assets/icons/comments.svg"; colour: "#00FF00" }
        TintedSvgIcon { objectName: "small"; width: 12.75; height: 12.75; source: "assets/icons/comments.svg"; colour: "#FF0000" }
    })");
    QVERIFY(root);
    // Grabs the window anew on each call, so the result reflects the current state. The cells are
    // 24 wide, at x = 0, 24, 48 and 72; the small icon fills part of the last one.
    const auto icon = [this](int index) { return m_view->grabWindow().copy(24 * index, 0, 24, 24); };
    const QImage first = icon(0);
    QCOMPARE(tintOf(first), QColor(Qt::red));
    QCOMPARE(icon(1), first);
    QCOMPARE(tintOf(icon(2)), QColor(Qt::green));

    // The first icon must move to another texture. Recolouring the shared one would turn the
    // second icon blue as well, which the check after this one would catch.
    find("first")->setProperty("colour", QColor(Qt::blue));
    QTRY_COMPARE(tintOf(icon(0)), QColor(Qt::blue));
    QCOMPARE(icon(1), first);

    // The small icon covers less than the others until it grows to their size.
    QVERIFY(icon(3) != first);
    // At 24 by 24 the small icon equals the first two in picture, size and original colour, so it
    // must match the saved image exactly.
    find("small")->setSize(QSizeF(24, 24));
    QTRY_COMPARE(icon(3), first);
}

// Text links no longer go through Qt5Compat's LinearGradient; they must look the same, for
// opaque and translucent colours and a mask with soft and translucent parts, over grey.
void TestComponentsUi::gradientMaskLooksLikeQt5CompatLinearGradient()
{
    // Two pairs lie below each other, the opaque gradient above the faded one. In a pair ours
    // fills x 0 to 239 and the module's version 240 to 479, over the same grey and with the same
    // mask.
    QQuickItem *root = show(R"(import Qt5Compat.GraphicalEffects
    Column {
        component Mask: Item {
            width: 240; height: 40
            Text { x: 4; text: "Forgot password?"; font.pixelSize: 28 }
            Rectangle { x: 200; width: 40; height: 40; radius: 12; opacity: 0.6 }
        }
        component Pair: Row {
            id: pair
            property var colours: ["black", "black", "black"]
            Rectangle {
                width: 240; height: 40; color: "#808080"
                Mask { id: ours; visible: false }
                HorizontalGradientMask {
                    anchors.fill: parent; source: ours
                    colours: pair.colours
                }
            }
            Rectangle {
                width: 240; height: 40; color: "#808080"
                Mask { id: theirs; visible: false }
                LinearGradient {
                    anchors.fill: parent; source: theirs
                    start: Qt.point(0, 0); end: Qt.point(width, 0)
                    gradient: Gradient {
                        GradientStop { position: 0; color: pair.colours[0] }
                        GradientStop { position: 0.5; color: pair.colours[1] }
                        GradientStop { position: 1; color: pair.colours[2] }
                    }
                }
            }
        }
        Pair { colours: WidgetPalette.brandGradient }
        Pair { colours: WidgetPalette.brandGradientFaded }
    })");
    QVERIFY(root);
    const QImage shown = m_view->grabWindow().convertToFormat(QImage::Format_ARGB32);
    for (int row = 0; row < 2; ++row) {
        // The pairs are 40 high, so row 1 starts at y = 40. A pixel is lit when it is no longer
        // the plain grey.
        const Comparison compared = compareSideBySide(shown, QRect(0, row * 40, 240, 40), 240,
                                                      [](const QColor &c) { return c != QColor(0x80, 0x80, 0x80); });
        // Of the 9600 pixels in a row, more than 1000 must be coloured; otherwise two empty masks
        // would pass.
        QVERIFY(compared.lit > 1000);
        // The module samples its gradient from a 256-texel strip; ours computes each pixel.
        QVERIFY2(compared.worst <= 3, qPrintable(QStringLiteral("row %1: ").arg(row) + compared.text()));
    }
}

void TestComponentsUi::shadowWithItsFillLooksLikeARectangleOverIt_data()
{
    QTest::addColumn<int>("height");
    QTest::newRow("comment card, one line") << 40;
    QTest::newRow("comment card, three lines: stretched down") << 68;
}

// A card whose fill is painted into its shadow's picture looks like the shadow with a rounded
// rectangle drawn over it, over a see-through background: alike but for the antialiased
// corners, which the rectangle does not paint quite as QPainter does.
void TestComponentsUi::shadowWithItsFillLooksLikeARectangleOverIt()
{
    QFETCH(int, height);
    // Lies inside a half of 420 by 140 with space around it for the shadow. The same four numbers
    // place the card in both halves.
    const QRect card(20, 30, 380, height);
    // The fill has an alpha of 0x73, about 45 percent, so the stripes and the shadow below show
    // through and a mistake in the blending order becomes visible. Our half is on the left, the
    // shadow with a separate rectangle on the right.
    QQuickItem *root = show(QStringLiteral(R"(Row {
        component Stripes: Column {
            spacing: 5
            Repeater {
                model: 22
                Rectangle { width: 420; height: 5; color: "#9090A0" }
            }
        }
        Item {
            width: 420; height: 140
            Stripes {}
            BoxShadow { x: %1; y: %2; width: %3; height: %4; radius: 5; fill: "#73202025" }
        }
        Item {
            width: 420; height: 140
            Stripes {}
            BoxShadow { x: %1; y: %2; width: %3; height: %4; radius: 5 }
            Rectangle { x: %1; y: %2; width: %3; height: %4; radius: 5; color: "#73202025" }
        }
    })").arg(card.x()).arg(card.y()).arg(card.width()).arg(card.height()).toUtf8());
    QVERIFY(root);
    const QImage shown = m_view->grabWindow().convertToFormat(QImage::Format_ARGB32);
    // The card, with its shadow under it, darkens white and the stripes alike.
    QVERIFY(shown.pixelColor(card.center()).red() < 0x70);
    for (int y = 0; y < 140; ++y) {
        for (int x = 0; x < 420; ++x) {
            const QColor ours = shown.pixelColor(x, y);
            // The reference half begins 420 pixels further right.
            const QColor theirs = shown.pixelColor(x + 420, y);
            const int apart = std::max({std::abs(ours.red() - theirs.red()), std::abs(ours.green() - theirs.green()),
                                        std::abs(ours.blue() - theirs.blue())});
            // A pixel is at a corner when it is less than 6 from a vertical and also from a
            // horizontal edge of the card. At (23, 33) it is 3 from both, so a difference of 12 is
            // allowed; at (200, 33) only the top edge is near and the limit is 3.
            const bool atCorner = std::min(std::abs(x - card.left()), std::abs(x - card.right())) < 6
                                  && std::min(std::abs(y - card.top()), std::abs(y - card.bottom())) < 6;
            QVERIFY2(apart <= (atCorner ? 12 : 3), qPrintable(QStringLiteral("%1 apart at (%2, %3)").arg(apart).arg(x).arg(y)));
        }
    }
}

void TestComponentsUi::scrollFadeOverItsBackdropLooksLikeTheMask_data()
{
    QTest::addColumn<qreal>("position");
    QTest::addColumn<bool>("above");
    QTest::addColumn<bool>("below");
    QTest::addColumn<QColor>("backdrop");
    const QList<std::pair<const char *, QColor>> backdrops{
        {"opaque", QColor(0x0E, 0x0E, 0x10)},
        // The maximized view's panel: its translucent fill in a layer of its own, over stripes.
        {"translucent, in a layer", QColor(0x13, 0x13, 0x15, 0x73)},
    };
    // Three scroll positions for each backdrop, so six rows in all.
    for (const auto &[name, colour] : backdrops) {
        QTest::addRow("%s, at the top only the bottom fades", name) << 0.0 << false << true << colour;
        // Forty rows of 20 make the list 800 high in a view of 200, so contentY runs from 0 to
        // 600: this is the middle, and 600 is the end, where nothing is left below.
        QTest::addRow("%s, in the middle both fade", name) << 300.0 << true << true << colour;
        QTest::addRow("%s, at the bottom only the top fades", name) << 600.0 << true << false << colour;
    }
}

// The edges blended toward the backdrop over the list show what the mask shows when that
// colour alone lies behind the container in its surface, opaque or translucent.
void TestComponentsUi::scrollFadeOverItsBackdropLooksLikeTheMask()
{
    QFETCH(qreal, position);
    QFETCH(bool, above);
    QFETCH(bool, below);
    QFETCH(QColor, backdrop);
    // Both boxes are the same component. A fadeFraction of 0.2 makes the fades 40 pixels high, and
    // the panel gets a layer of its own just when its fill is translucent.
    QQuickItem *root = show(R"(Row {
        component Faded: Item {
            property alias fill: panel.color
            property alias backdrop: container.backdrop
            property alias list: list
            width: 200; height: 200
            Repeater {
                model: 10
                Rectangle {
                    required property int index
                    y: index * 20; width: 200; height: 10; color: "#C8C8C8"
                }
            }
            Rectangle {
                id: panel
                anchors.fill: parent
                layer.enabled: panel.color.a < 1
                ScrollFadeContainer {
                    id: container
                    anchors.fill: parent
                    fadeFraction: 0.2
                    ListView {
                        id: list
                        anchors.fill: parent
                        clip: true
                        model: 40
                        delegate: Rectangle {
                            required property int index
                            width: 200; height: 20
                            color: Qt.hsla((index * 0.13) % 1, 0.7, 0.5, 1)
                        }
                    }
                }
            }
        }
        Faded { objectName: "ours" }
        Faded { objectName: "theirs" }
    })");
    QVERIFY(root);
    QQuickItem *ours = find("ours");
    // Set on our box alone. The other keeps its backdrop unset and therefore fades through the
    // mask, which makes it the reference.
    ours->setProperty("backdrop", backdrop);
    // The fill and the scroll position must be the same in both, so that the way of fading is all
    // that differs.
    for (QQuickItem *box : {ours, find("theirs")}) {
        box->setProperty("fill", backdrop);
        box->property("list").value<QQuickItem *>()->setProperty("contentY", position);
    }
    // The fades follow the scroll position, so the test waits for the expected ones before it
    // grabs the window.
    QTRY_COMPARE(ours->findChild<QQuickItem *>(QStringLiteral("topFade"))->isVisible(), above);
    QTRY_COMPARE(ours->findChild<QQuickItem *>(QStringLiteral("bottomFade"))->isVisible(), below);
    const QImage shown = m_view->grabWindow().convertToFormat(QImage::Format_ARGB32);
    // The rows are coloured; the stripes and the backdrop are grey.
    const Comparison compared = compareSideBySide(shown, QRect(0, 0, 200, 200), 200, [](const QColor &c) {
        // Grey has equal channels and gives 0. A row's colour, with saturation 0.7 and lightness
        // 0.5, runs from about 38 to 217, a spread near 179, so it stays above 40 until it is
        // strongly faded.
        return std::max({c.red(), c.green(), c.blue()}) - std::min({c.red(), c.green(), c.blue()}) > 40;
    });
    // At least half of the 40000 pixels must be list rows, or the comparison would say little
    // about the fades.
    QVERIFY(compared.lit > 20000);
    QVERIFY2(compared.worst <= 3, qPrintable(compared.text()));
}

void TestComponentsUi::scrollFadeStripsLookLikeAWholeMaskedLayer_data()
{
    QTest::addColumn<qreal>("position");
    QTest::newRow("at the top only the bottom fades") << 0.0;
    QTest::newRow("in the middle both fade") << 300.0;
    // The last position the list can reach: 800 of content less the view's 197.
    QTest::newRow("at the bottom only the top fades") << 603.0;
}

// Without a backdrop only the edge strips are masked: the same pixels as the whole view in one
// masked layer, over a fade that ends inside a pixel, and a press in a strip still reaches the view.
void TestComponentsUi::scrollFadeStripsLookLikeAWholeMaskedLayer()
{
    QFETCH(qreal, position);
    // The height of 197 with a fadeFraction of 0.1 puts the end of the fade at 19.7, inside a
    // pixel. The reference masks the whole list in one layer, with a gradient whose outer stops
    // turn transparent when there is more content on that side.
    QQuickItem *root = show(R"(import Qt5Compat.GraphicalEffects
    Row {
        component Rows: ListView {
            property int pressed: -1
            anchors.fill: parent
            clip: true
            model: 40
            delegate: Component {
                Rectangle {
                    id: row
                    required property int index
                    width: 200; height: 20
                    color: Qt.hsla((index * 0.13) % 1, 0.7, 0.5, 1)
                    MouseArea { anchors.fill: parent; onPressed: row.ListView.view.pressed = row.index }
                }
            }
        }
        Rectangle {
            objectName: "ours"
            property alias list: oursList
            width: 200; height: 197; color: "#0E0E10"
            ScrollFadeContainer {
                anchors.fill: parent
                fadeFraction: 0.1
                Rows { id: oursList }
            }
        }
        Rectangle {
            objectName: "theirs"
            property alias list: theirsList
            width: 200; height: 197; color: "#0E0E10"
            Item {
                anchors.fill: parent
                layer.enabled: true
                layer.effect: OpacityMask { maskSource: mask }
                Rows { id: theirsList }
            }
            Rectangle {
                id: mask
                anchors.fill: parent
                visible: false
                gradient: Gradient {
                    GradientStop { position: 0; color: theirsList.contentY > 0 ? "transparent" : "black" }
                    GradientStop { position: 0.1; color: "black" }
                    GradientStop { position: 0.9; color: "black" }
                    GradientStop { position: 1; color: theirsList.contentY < theirsList.contentHeight - theirsList.height ? "transparent" : "black" }
                }
            }
        }
    })");
    QVERIFY(root);
    QQuickItem *ours = find("ours");
    QQuickItem *list = ours->property("list").value<QQuickItem *>();
    for (QQuickItem *box : {ours, find("theirs")})
        box->property("list").value<QQuickItem *>()->setProperty("contentY", position);
    // The state object tells which edges are fading. It is found by its C++ type, so it needs no
    // objectName.
    const auto *fade = ours->findChild<ScrollFadeContainerState *>();
    QVERIFY(fade);
    // Both flags must have settled before the grab. At 0 nothing is above, at 603 nothing is
    // below, and at 300 there is content on both sides.
    QTRY_COMPARE(fade->contentAbove(), position > 0);
    QTRY_COMPARE(fade->contentBelow(), position < 603);
    const QImage shown = m_view->grabWindow().convertToFormat(QImage::Format_ARGB32);
    const Comparison compared = compareSideBySide(shown, QRect(0, 0, 200, 197), 200,
                                                  [](const QColor &c) { return c != QColor(0x0E, 0x0E, 0x10); });
    QVERIFY(compared.lit > 20000);
    QVERIFY2(compared.worst <= 3, qPrintable(compared.text()));

    // Three pixels from the top lies inside the 19.7 high strip, where the masked copy is what is
    // seen, yet the row below it must get the press.
    QTest::mousePress(m_view.get(), Qt::LeftButton, {}, QPoint(100, 3));
    QTest::mouseRelease(m_view.get(), Qt::LeftButton, {}, QPoint(100, 3));
    // The content coordinate under the pointer divided by the row height: 3 / 20 is row 0, 303 /
    // 20 is row 15 and 606 / 20 is row 30.
    QCOMPARE(list->property("pressed").toInt(), int((position + 3) / 20));
}

void TestComponentsUi::blurLooksLikeQt5CompatGaussianBlur_data()
{
    QTest::addColumn<qreal>("sigma");
    // Laid over the blurred picture; theirs gets a rectangle of it on top.
    QTest::addColumn<QString>("tint");
    // The picture is blurred already, with no sharp detail left, as in the background video, and
    // the blur told its source is soft.
    QTest::addColumn<bool>("soft");
    // A transparent tint changes nothing, so such rows test the blur alone; the tinted ones also
    // test that the colour is laid over the blurred result.
    QTest::newRow("the background video's") << 6.0 << QStringLiteral("transparent") << false;
    QTest::newRow("the background video's, tinted") << 6.0 << QStringLiteral("#99101015") << false;
    QTest::newRow("layers at full size") << 3.0 << QStringLiteral("transparent") << false;
    QTest::newRow("layers at full size, tinted") << 3.0 << QStringLiteral("#99101015") << false;
    QTest::newRow("narrow, taps closer than a texel") << 1.5 << QStringLiteral("transparent") << false;
    QTest::newRow("wide") << 10.0 << QStringLiteral("transparent") << false;
    // A dialog's backdrop at the end of its fade.
    QTest::newRow("the dialog backdrop's") << 5.0 << QStringLiteral("transparent") << false;
    QTest::newRow("the background video's, soft") << 6.0 << QStringLiteral("transparent") << true;
    QTest::newRow("the background video's, soft, tinted") << 6.0 << QStringLiteral("#99101015") << true;
}

// The background video's blur no longer goes through Qt5Compat's GaussianBlur and runs on a
// scaled copy; over a picture with no detail finer than that copy's texels (hard edges, bars,
// a gradient, the item's own edges) it must look the same.
void TestComponentsUi::blurLooksLikeQt5CompatGaussianBlur()
{
    QFETCH(qreal, sigma);
    QFETCH(QString, tint);
    QFETCH(bool, soft);
    // The markers stand for sigma, tint, the soft flag and the component blurred. The reference
    // reaches three deviations to each side: sigma 6 gives a radius of 18 and 37 samples, sigma
    // 1.5 gives 5 and 11. The Soft picture is the sharp one already blurred once.
    QQuickItem *root = show(QStringLiteral(R"(import Qt5Compat.GraphicalEffects
    Row {
        component Soft: Item {
            width: 240; height: 160
            Sharp { id: sharp; visible: false }
            GaussianBlur { anchors.fill: parent; source: sharp; deviation: 4; radius: 12; samples: 25 }
        }
        component Sharp: Rectangle {
            width: 240; height: 160; color: "#102030"
            Rectangle { x: 20; y: 20; width: 90; height: 70; color: "#ff40c0" }
            Rectangle { x: 150; y: 10; width: 12; height: 140; color: "white" }
            Rectangle { x: 200; y: 100; width: 40; height: 60; color: "#30ffd0" }
            Rectangle {
                x: 20; y: 105; width: 110; height: 45; radius: 20
                gradient: Gradient { GradientStop { position: 0; color: "yellow" } GradientStop { position: 1; color: "#4020ff" } }
            }
        }
        Item {
            width: 240; height: 160
            %4 { id: ours; visible: false }
            GaussianBlurLayer { anchors.fill: parent; source: ours; softSource: %3; sigma: %1; tint: "%2" }
        }
        Item {
            width: 240; height: 160
            %4 { id: theirs; visible: false }
            GaussianBlur {
                anchors.fill: parent; source: theirs
                deviation: %1; radius: Math.ceil(3 * %1); samples: 2 * radius + 1
            }
            Rectangle { anchors.fill: parent; color: "%2" }
        }
    })").arg(sigma).arg(tint).arg(soft ? u"true" : u"false").arg(soft ? u"Soft" : u"Sharp").toUtf8());
    QVERIFY(root);
    const QImage shown = m_view->grabWindow().convertToFormat(QImage::Format_ARGB32);
    // The background's red is 0x10, so a red above 0x30 means that a pixel belongs to one of the
    // shapes or to their blurred edges.
    const Comparison compared = compareSideBySide(shown, QRect(0, 0, 240, 160), 240,
                                                  [](const QColor &c) { return c.red() > 0x30; });
    QVERIFY(compared.lit > 2000);
    // The copy is drawn at its own size, so an antialiased edge or corner may fall up to half
    // a texel from where the full-size layer has it; a wrong deviation or a lost pass is 40 off.
    QVERIFY2(compared.worst <= 16, qPrintable(compared.text()));
}

// The sign-in titles' shadow no longer goes through Qt5Compat's DropShadow, whose shaders are
// generated and compiled while the screen runs; over the window's colour it must look the same.
void TestComponentsUi::titleShadowLooksLikeQt5CompatDropShadow()
{
    // The same words at the same place and size on both sides; the right one gets its shadow from
    // the module's effect on a layer.
    QQuickItem *root = show(R"(import Qt5Compat.GraphicalEffects
    Row {
        Rectangle {
            width: 400; height: 60; color: "#808080"
            AuthTitle { y: 12; width: 400; text: "Let's get to sharing!" }
        }
        Rectangle {
            width: 400; height: 60; color: "#808080"
            AppText {
                y: 12; width: 400
                text: "Let's get to sharing!"
                horizontalAlignment: Text.AlignHCenter
                font.pixelSize: 28
                layer.enabled: true
                layer.effect: DropShadow { horizontalOffset: 2; verticalOffset: 2; radius: 3; samples: 7; color: "black" }
            }
        }
    })");
    QVERIFY(root);
    // The shadow may appear some time after the title, so the grab waits for it. find() can return
    // null at first, hence the check before isVisible().
    QTRY_VERIFY(find("authTitleShadow") && find("authTitleShadow")->isVisible());
    const QImage shown = m_view->grabWindow().convertToFormat(QImage::Format_ARGB32);
    // The titles start at y = 12, so the top left pixel is plain background.
    const QColor window = shown.pixelColor(0, 0);
    const Comparison compared = compareSideBySide(shown, QRect(0, 0, 400, 60), 400,
                                                  [&window](const QColor &c) { return c != window; });
    QVERIFY(compared.lit > 1000);
    // The module draws the letters through a layer, so their edges may fall apart by a fraction
    // of a pixel and single pixels differ much; a shadow one pixel off nearly doubles the mean
    // difference.
    QVERIFY2(compared.mean() <= 2.4, qPrintable(QStringLiteral("mean %1").arg(compared.mean())));
}

void TestComponentsUi::firstFrameGateOpensOnceItsWindowShows()
{
    // Built without show(), since the gate has to be looked at before its window is visible.
    m_view = createQmlView(R"(Item {
        id: root
        width: 100; height: 100
        FirstFrameGate { objectName: "gate" }
        Component { id: late; FirstFrameGate {} }
        function addLate() { return late.createObject(root) }
    })");
    QVERIFY(m_view);
    QQuickItem *gate = find("gate");
    // Gives anything already queued the chance to open the gate too early, so the check that
    // follows means something.
    deliverPostedEvents();
    QVERIFY2(!gate->property("open").toBool(), "a window that never showed has put no frame up");

    m_view->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_view.get()));
    QTRY_VERIFY(gate->property("open").toBool());

    // Nothing changes in the window, yet a gate added now still opens: it asks for a frame.
    QTest::qWait(200);
    QVariant late;
    // Functions written in QML without types are called through the meta-object with a QVariant as
    // the return value.
    QVERIFY(QMetaObject::invokeMethod(m_view->rootObject(), "addLate", Q_RETURN_ARG(QVariant, late)));
    auto *lateGate = late.value<QQuickItem *>();
    QVERIFY(lateGate);
    // Being created in a window that is already visible is not enough; the gate stays shut until a
    // frame has come.
    QVERIFY(!lateGate->property("open").toBool());
    // createObject() made the root its parent, which puts the gate in the same window; its frame
    // request depends on having one.
    QCOMPARE(lateGate->window(), m_view.get());
    QTRY_VERIFY(lateGate->property("open").toBool());
}

void TestComponentsUi::bannerSlotKeepsSameCard()
{
    QQuickItem *root = show(R"(Item { width: 700; height: 200
        property alias banner: banner
        BannerNotificationState { id: banner }
        NotificationBannerSlot { objectName: "slot"; y: 100; notifications: banner } })");
    QVERIFY(root);
    auto *banner = root->property("banner").value<BannerNotificationState *>();
    QQuickItem *slot = find("slot");
    // Reads the slot's children afresh on each call, since cards come and go during the test.
    const auto cards = [&] { return slot->childItems(); };
    banner->show("Saved", NotificationType::Success);
    QCOMPARE(cards().size(), 1);
    QQuickItem *card = cards().first();
    QTRY_COMPARE(card->y(), -card->height() / 2);  // at rest: text half above the edge

    // The same text and type again must neither add a card nor replace the one on show, so the
    // pointer is compared as well as the count.
    banner->show("Saved", NotificationType::Success);
    QCOMPARE(cards().size(), 1);
    QCOMPARE(cards().first(), card);

    // Another message: the old card slides back while the new one rises.
    banner->show("Failed", NotificationType::Error);
    QCOMPARE(cards().size(), 2);
    // Tells whether the old card is really destroyed. The count alone would also fall to 1 if the
    // new card had gone and the old one stayed.
    QPointer<QQuickItem> outgoing(card);
    QTRY_COMPARE(cards().size(), 1);
    QVERIFY(!outgoing);

    // Clearing removes the card after its way out, so the slot empties with a delay.
    banner->clear();
    QTRY_COMPARE(cards().size(), 0);
}

// A placeholder hidden once its content has loaded keeps no animation running, which would
// keep the window drawing frames; shown again, it moves again.
void TestComponentsUi::hiddenShimmerStandsStill()
{
    // Two equal placeholders, one of them inside an invisible parent: it is hidden through its
    // ancestor, not by its own property.
    QQuickItem *root = show(R"(Item {
    width: 200; height: 60
    ShimmerLoading { objectName: "shown"; width: 100; height: 20 }
    Item { objectName: "holder"; visible: false
        ShimmerLoading { objectName: "hidden"; width: 100; height: 20 } }
})");
    QVERIFY(root);
    QQuickItem *shown = find("shown");
    QQuickItem *hidden = find("hidden");
    // The visible one serves as a clock: once its phase has passed 0.2, the hidden one has had the
    // same time to move and must still be at 0.
    QTRY_VERIFY(shown->property("phase").toReal() > 0.2);
    QCOMPARE(hidden->property("phase").toReal(), 0.0);
    find("holder")->setVisible(true);
    QTRY_VERIFY(hidden->property("phase").toReal() > 0);
}

void TestComponentsUi::hiddenConfirmationOverlayLetsClicksThrough()
{
    // The overlay lies above the MouseArea and covers it entirely, so a count that goes up shows
    // that the click passed through.
    QQuickItem *root = show(R"(Item { width: 400; height: 300
        property int clicks: 0
        property alias showing: overlay.showing
        MouseArea { anchors.fill: parent; onClicked: parent.clicks++ }
        Item { anchors.fill: parent
            ConfirmationOverlay { id: overlay; message: "Sure?"; borderRadius: 12 } } })");
    QVERIFY(root);
    QTest::mouseClick(m_view.get(), Qt::LeftButton, {}, QPoint(20, 20));
    QCOMPARE(root->property("clicks").toInt(), 1);
    // While showing, the overlay keeps the click for itself and the count stays at 1; hidden
    // again, it lets the next one through.
    root->setProperty("showing", true);
    QTest::mouseClick(m_view.get(), Qt::LeftButton, {}, QPoint(20, 20));
    QCOMPARE(root->property("clicks").toInt(), 1);
    root->setProperty("showing", false);
    QTest::mouseClick(m_view.get(), Qt::LeftButton, {}, QPoint(20, 20));
    QCOMPARE(root->property("clicks").toInt(), 2);
}

void TestComponentsUi::inkWellRightClickKeepsFocusAndLeftClickReleasesIt()
{
    QQuickItem *root = show(R"(Item { width: 300; height: 100
        property int taps: 0
        property int secondaryTaps: 0
        AutoUnfocusInkWell { objectName: "well"; x: 20; y: 20; width: 120; height: 36; borderRadius: 8
            onTapped: parent.taps++
            onSecondaryTapUp: parent.secondaryTaps++ } })");
    QVERIFY(root);
    QQuickItem *well = find("well");
    // A plain QObject and not an item, so find(), which returns items, cannot deliver it.
    QObject *inkState = well->findChild<QObject *>("inkState");
    QQuickItem *veil = well->findChild<QQuickItem *>("veil");
    // Focus arrives as if by the Tab key, the case in which the veil marks the focused control.
    well->forceActiveFocus(Qt::TabFocusReason);
    QVERIFY(well->hasActiveFocus());
    QTRY_COMPARE(veil->opacity(), 1.0);

    const QPoint centre = well->mapToScene(QPointF(60, 18)).toPoint();
    // A right click is reported on its own signal and must leave both the focus and the veil
    // alone.
    QTest::mouseClick(m_view.get(), Qt::RightButton, {}, centre);
    QCOMPARE(root->property("secondaryTaps").toInt(), 1);
    QCOMPARE(root->property("taps").toInt(), 0);
    QVERIFY(well->hasActiveFocus());
    QVERIFY(inkState->property("showVeil").toBool());

    QTest::mouseClick(m_view.get(), Qt::LeftButton, {}, centre);
    QCOMPARE(root->property("taps").toInt(), 1);
    QVERIFY(!well->hasActiveFocus());
    // The state changes with the click, while the veil's opacity follows in an animation; that is
    // why one is checked at once and the other waited for.
    QVERIFY(!inkState->property("showVeil").toBool());
    QTRY_COMPARE(veil->opacity(), 0.0);
    QCOMPARE(root->property("secondaryTaps").toInt(), 1);
}

void TestComponentsUi::tooltipAndNotificationInTheOverlay()
{
    QQuickItem *root = show(R"(Item { width: 400; height: 300
        property alias bubble: bubble
        FormTooltip { objectName: "hint"; x: 100; y: 150; text: "Rules" }
        AlignedNotification { id: bubble; x: 250; y: 150; width: 30; height: 30; displayDuration: 300
            Rectangle { anchors.fill: parent } } })");
    QVERIFY(root);
    // Counts from the window's content item, since the pop-ups are placed in the overlay and not
    // below the scene's root.
    const auto entries = [&](const char *name) {
        return m_view->contentItem()->findChildren<QQuickItem *>(QLatin1String(name)).size();
    };
    QQuickItem *hint = find("hint");
    // A tooltip opens on hover, so moving the pointer onto the icon is enough.
    QTest::mouseMove(m_view.get(), hint->mapToScene(QPointF(7, 7)).toPoint());
    QTRY_COMPARE(entries("tooltipEntry"), 1);
    QQuickItem *entry = m_view->contentItem()->findChild<QQuickItem *>("tooltipEntry");
    // Its bottom centre 8 px above the icon's top centre.
    QTRY_COMPARE(entry->mapToScene(QPointF(entry->width() / 2, entry->height())), hint->mapToScene(QPointF(7, -8)));
    // A point well away from the icon, which ends the hover and with it the tooltip.
    QTest::mouseMove(m_view.get(), QPoint(5, 5));
    QTRY_COMPARE(entries("tooltipEntry"), 0);

    QMetaObject::invokeMethod(root->property("bubble").value<QObject *>(), "show", Q_ARG(QVariant, QStringLiteral("Copied")));
    // The entry exists as soon as show() returns. It goes by itself after the 300 ms display
    // duration and its animations, for which the longer timeout leaves room.
    QCOMPARE(entries("notificationEntry"), 1);
    QTRY_COMPARE_WITH_TIMEOUT(entries("notificationEntry"), 0, 3000);
}

void TestComponentsUi::popUpsLieInTheZoomedOverlayHost()
{
    // The content is 400 wide and scaled by 1.5 from its top left corner, so it fills the 600 wide
    // window. The overlay host lies inside the scaled item, beside the content, and registers
    // itself with AppFrame once complete.
    QQuickItem *root = show(R"(Item { width: 600; height: 400
        property alias bubble: bubble
        Item { width: 400; height: 266; scale: 1.5; transformOrigin: Item.TopLeft
            Item { id: base; anchors.fill: parent
                FormTooltip { objectName: "hint"; x: 100; y: 150; text: "Rules" }
                AlignedNotification { id: bubble; x: 250; y: 150; width: 30; height: 30 } }
            OverlayHost { id: host; objectName: "host"; anchors.fill: parent; backdrop: base
                Component.onCompleted: AppFrame.overlayHost = host } } })");
    QVERIFY(root);
    QQuickItem *host = find("host");
    QQuickItem *hint = find("hint");
    QTest::mouseMove(m_view.get(), hint->mapToScene(QPointF(7, 7)).toPoint());
    QTRY_VERIFY(host->findChild<QQuickItem *>("tooltipEntry"));
    QQuickItem *entry = host->findChild<QQuickItem *>("tooltipEntry");
    // Being a child of the host is what gives the tooltip the host's scale.
    QCOMPARE(entry->parentItem(), host);
    // With a height of 0 the size check further down would compare 0 with 0 and prove nothing.
    QVERIFY(entry->height() > 0);
    // Zoomed with the content: its size and its 8 px offset are scaled by 1.5.
    QTRY_COMPARE(entry->mapToScene(QPointF(entry->width() / 2, entry->height())), hint->mapToScene(QPointF(7, -8)));
    // The point above the icon is (107, 142) in the content and (160.5, 213) in the window, so the
    // 8 pixel gap becomes 12 there. The height must grow by the same factor.
    QCOMPARE(entry->mapRectToScene(QRectF(0, 0, entry->width(), entry->height())).height(), 1.5 * entry->height());
    QTest::mouseMove(m_view.get(), QPoint(5, 5));

    // The notification uses the same host as the tooltip, and its entry is there when show()
    // returns.
    QMetaObject::invokeMethod(root->property("bubble").value<QObject *>(), "show", Q_ARG(QVariant, QStringLiteral("Copied")));
    QQuickItem *notification = host->findChild<QQuickItem *>("notificationEntry");
    QVERIFY(notification);
    QCOMPARE(notification->parentItem(), host);
}

QTEST_MAIN(TestComponentsUi)
#include "tst_components_ui.moc"
