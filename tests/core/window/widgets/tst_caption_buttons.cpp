/*
 * Draws the caption buttons in a small dark QML scene at one zoom factor per data row and measures
 * the maximize glyph in the grabbed frame. The test maps the button's rectangle into physical
 * pixels, and the helpers find the glyph there by brightness alone, then count the unbroken lit
 * lines inwards from each edge. Measuring pixels instead of item geometry is what exposes blurred,
 * missing or uneven sides.
 */
#include <QImage>
#include <QQuickItem>
#include <QQuickView>
#include <QTest>
#include <QtQml/qqmlextensionplugin.h>

#include "shared/services/app_services.h"
#include "support/shown_qml_view.h"

Q_IMPORT_QML_PLUGIN(CorvalenPlugin)

namespace {

struct Box
{
    QRect bounds;
    // Lit lines through each side, counted inwards from the outer edge.
    int top = 0;
    int bottom = 0;
    int left = 0;
    int right = 0;
};

bool lit(const QImage &image, int x, int y)
{
    // The scene's #202020 background has lightness 32, so it stays dark, and a blended edge pixel
    // counts only above half brightness.
    return image.pixelColor(x, y).lightness() > 127;
}

// The lit outline in `area`: its bounds and how many whole rows or columns each side is thick.
Box outlineIn(const QImage &image, const QRect &area)
{
    Box box;
    // A union with a null QRect yields the other operand, so the first lit pixel sets the bounds
    // and later ones grow them.
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            if (lit(image, x, y))
                box.bounds |= QRect(x, y, 1, 1);
    if (box.bounds.isEmpty())
        return box;
    const QRect &b = box.bounds;
    const auto row = [&](int y) {
        for (int x = b.left(); x <= b.right(); ++x)
            if (!lit(image, x, y))
                return false;
        return true;
    };
    const auto column = [&](int x) {
        for (int y = b.top(); y <= b.bottom(); ++y)
            if (!lit(image, x, y))
                return false;
        return true;
    };
    // Counting stops at the first line with a gap. In a hollow square with a one-pixel stroke, row
    // 0 is lit throughout and row 1 only at its ends, so top becomes 1.
    while (box.top < b.height() && row(b.top() + box.top))
        ++box.top;
    while (box.bottom < b.height() && row(b.bottom() - box.bottom))
        ++box.bottom;
    while (box.left < b.width() && column(b.left() + box.left))
        ++box.left;
    while (box.right < b.width() && column(b.right() - box.right))
        ++box.right;
    return box;
}

} // namespace

// The caption glyphs drawn under every zoom the window offers: the maximize square keeps its
// four sides, each as thick as the others and a whole number of pixels.
class TestCaptionButtons : public QObject
{
    Q_OBJECT
private slots:
    void maximizeSquareStaysWhole_data();
    void maximizeSquareStaysWhole();

private:
    AppServices m_services;
};

void TestCaptionButtons::maximizeSquareStaysWhole_data()
{
    QTest::addColumn<double>("zoom");
    for (int step = 7; step <= 15; ++step)
        QTest::addRow("%.1f", step / 10.0) << step / 10.0;
}

void TestCaptionButtons::maximizeSquareStaysWhole()
{
    QFETCH(double, zoom);
    // The fractional x and y put the scope off the pixel grid, so a glyph that ignores the grid
    // would show soft or unequal sides.
    const QByteArray scene = "Rectangle {\n width: 200; height: 60; color: \"#202020\"\n"
                             " WindowContentScaleScope {\n factor: " + QByteArray::number(zoom) + "\n"
                             " x: 3.3; y: 1.7; width: 150; height: 40; transformOrigin: Item.TopLeft; scale: factor\n"
                             " CaptionButtons {}\n }\n}";
    const auto view = showQmlView(scene);
    QVERIFY(view);
    QQuickItem *button = view->rootObject()->findChild<QQuickItem *>(QStringLiteral("maximizeButton"));
    QVERIFY(button);
    const qreal ratio = view->effectiveDevicePixelRatio();
    // The mapped rectangle already contains the scope's scale; only the device pixel ratio is
    // still to be applied.
    const QRect area = button->mapRectToScene(QRectF(0, 0, button->width(), button->height())).toAlignedRect();
    const QImage frame = view->grabWindow();
    const Box box = outlineIn(frame, QRect(area.topLeft() * ratio, area.size() * ratio));
    QVERIFY2(!box.bounds.isEmpty(), "no glyph drawn");
    // About 10 logical pixels at this zoom.
    QVERIFY2(qAbs(box.bounds.width() - 10 * zoom * ratio) <= 1.5, qPrintable(QString::number(box.bounds.width())));
    QVERIFY2(qAbs(box.bounds.height() - 10 * zoom * ratio) <= 1.5, qPrintable(QString::number(box.bounds.height())));
    // At ratio 1, zoom 1.4 expects one pixel and 1.5 expects two.
    const int stroke = qMax(1, qRound(zoom * ratio));
    QCOMPARE(box.top, stroke);
    QCOMPARE(box.bottom, stroke);
    QCOMPARE(box.left, stroke);
    QCOMPARE(box.right, stroke);
}

QTEST_MAIN(TestCaptionButtons)
#include "tst_caption_buttons.moc"
