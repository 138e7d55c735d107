/*
 * Checks the pure zoom geometry of the image viewer with tables of inputs and worked results:
 * wheel steps, presses on the minimap, fitting and the viewport outline. A transform is a scale
 * and a translation, and a point p of the fitted image appears at p * scale + translation.
 * Functions that may have nothing to do return an optional, and the tests treat an empty one as
 * "keep what you have". Nothing is shared between the tests except the constant box.
 */
#include <QTest>

#include <cmath>

#include "features/dashboard/widgets/server_content/media/maximized/image_viewer/utils/image_zoom.h"

// Qt Test can carry these types through its data columns only once they are known to the meta-type
// system.
Q_DECLARE_METATYPE(ZoomTransform)
Q_DECLARE_METATYPE(std::optional<QString>)

namespace {

// A box of 2:1, the same shape as the 150 × 75 minimap, so one minimap unit stands for 1000 / 150
// box units on both axes.
const QSizeF kBox(1000, 500);

bool near(double a, double b)
{
    // An absolute tolerance, because products such as 1.1 * 1.1 are not exact in binary floating
    // point.
    return std::abs(a - b) < 1e-9;
}

bool near(const ZoomTransform &a, const ZoomTransform &b)
{
    return near(a.scale, b.scale) && near(a.tx, b.tx) && near(a.ty, b.ty);
}

// Applies wheel steps over the box at `pointer`; dy < 0 zooms in.
ZoomTransform applySteps(const QList<double> &steps, QPointF pointer = {500, 250})
{
    // Starts from the identity and feeds each result into the next step. A step that yields
    // nothing keeps the transform reached so far, as happens at the limits.
    ZoomTransform transform;
    for (double dy : steps)
        transform = image_zoom::wheel(transform, dy, pointer, kBox).value_or(transform);
    return transform;
}

QList<double> repeated(double dy, int times)
{
    // The count comes first in this constructor, then the value to repeat.
    return QList<double>(times, dy);
}

} // namespace

class TestImageZoom : public QObject
{
    Q_OBJECT
private slots:
    void wheelSteps_data();
    void wheelSteps();
    void wheelThatCannotMoveChangesNothing_data();
    void wheelThatCannotMoveChangesNothing();
    void previewWheelKeepsTheMarkedPointInPlace();
    void previewPress_data();
    void previewPress();
    void previewSize_data();
    void previewSize();
    void aspectRatio_data();
    void aspectRatio();
    void fittedBoxKeepsTheAspectInsideTheSpace_data();
    void fittedBoxKeepsTheAspectInsideTheSpace();
    void viewportFollowsTheTranslation();
    void outlineStaysInsideTheMinimap_data();
    void outlineStaysInsideTheMinimap();
};

void TestImageZoom::wheelSteps_data()
{
    QTest::addColumn<QList<double>>("steps");
    QTest::addColumn<QPointF>("pointer");
    QTest::addColumn<ZoomTransform>("expected");
    QTest::addColumn<bool>("zoomed");
    QTest::addColumn<bool>("modified");

    QTest::newRow("one up about the top-left") << QList<double>{-120} << QPointF(0, 0) << ZoomTransform{1.1, 0, 0} << true << true;
    // Steps multiply: 1.1 * 1.1 = 1.21. About the far corner, a single step must shift by 1000 -
    // 1000 * 1.1 = -100 and 500 - 500 * 1.1 = -50.
    QTest::newRow("two up") << QList<double>{-120, -120} << QPointF(0, 0) << ZoomTransform{1.21, 0, 0} << true << true;
    // The bottom-right corner stays where it is.
    QTest::newRow("one up about the bottom-right") << QList<double>{-120} << QPointF(1000, 500) << ZoomTransform{1.1, -100, -50}
                                                  << true << true;
    // 0.99 is clamped to 1, and the translation goes with it.
    QTest::newRow("up then down about the corner") << QList<double>{-120, 120} << QPointF(1000, 500) << ZoomTransform{} << false
                                                   << false;
    // Ten steps up and nine down do not cancel out: 1.1^10 * 0.9^9 is about 1.00487. That is
    // enough to count as zoomed but too little to count as a modification.
    QTest::newRow("ten up, nine down") << repeated(-120, 10) + repeated(120, 9) << QPointF(0, 0)
                                       << ZoomTransform{std::pow(1.1, 10) * std::pow(0.9, 9), 0, 0} << true << false;
    // 1.1^16 is about 4.59 and 1.1^17 about 5.05, so the 17th step meets the limit and the
    // remaining 13 change nothing.
    QTest::newRow("far up stops at 5") << repeated(-120, 30) << QPointF(0, 0) << ZoomTransform{5, 0, 0} << true << true;
}

void TestImageZoom::wheelSteps()
{
    QFETCH(QList<double>, steps);
    QFETCH(QPointF, pointer);
    QFETCH(ZoomTransform, expected);
    const ZoomTransform result = applySteps(steps, pointer);
    QVERIFY2(near(result, expected), qPrintable(QStringLiteral("%1 %2 %3").arg(result.scale).arg(result.tx).arg(result.ty)));
    QTEST(image_zoom::isZoomed(result), "zoomed");
    QTEST(image_zoom::hasZoomModifications(result), "modified");
}

void TestImageZoom::wheelThatCannotMoveChangesNothing_data()
{
    QTest::addColumn<ZoomTransform>("current");
    QTest::addColumn<double>("dy");
    QTest::addColumn<QSizeF>("box");

    // The three ways a step can have no effect: already at the upper limit, already at the lower
    // one, or no wheel movement.
    QTest::newRow("up at 5") << ZoomTransform{5, -100, -100} << -120.0 << kBox;
    QTest::newRow("down at 1") << ZoomTransform{} << 120.0 << kBox;
    QTest::newRow("no delta") << ZoomTransform{2, -10, -10} << 0.0 << kBox;
}

void TestImageZoom::wheelThatCannotMoveChangesNothing()
{
    QFETCH(ZoomTransform, current);
    QFETCH(double, dy);
    QFETCH(QSizeF, box);
    // An empty optional, not an unchanged transform, is what tells the caller that nothing moved;
    // both wheel functions keep to this.
    QVERIFY(!image_zoom::wheel(current, dy, {10, 10}, box));
    QVERIFY(!image_zoom::previewWheel(current, dy, {10, 10}, {150, 75}, box));
}

void TestImageZoom::previewWheelKeepsTheMarkedPointInPlace()
{
    // The minimap's centre marks the image's centre: after the step it is still at the box's centre.
    const ZoomTransform start{2, -500, -250};
    // Half way along the minimap is image point 500. At scale 2.2 it stays at box position 500
    // only with a translation of 500 - 500 * 2.2 = -600.
    const auto next = image_zoom::previewWheel(start, -120, {75, 37.5}, {150, 75}, kBox);
    QVERIFY(next);
    QVERIFY(near(next->scale, 2.2));
    // Undoes the start transform to find the image point under the box's centre: (500 + 500) / 2 =
    // 500.
    const double imageX = (500 - start.tx) / start.scale;
    QVERIFY(near(imageX * next->scale + next->tx, 500));
    // An empty minimap does nothing; an empty box still zooms, against 1 × 1.
    QVERIFY(!image_zoom::previewWheel(start, -120, {0, 0}, {0, 75}, kBox));
    QVERIFY(image_zoom::previewWheel(start, -120, {0, 0}, {150, 75}, QSizeF(0, 0)));
}

void TestImageZoom::previewPress_data()
{
    QTest::addColumn<double>("scale");
    QTest::addColumn<QPointF>("press");
    QTest::addColumn<QSizeF>("preview");
    QTest::addColumn<QSizeF>("box");
    QTest::addColumn<bool>("moves");
    QTest::addColumn<QPointF>("translation");

    const QSizeF minimap(150, 75);
    // A press centres the box on the marked point: 75 / 150 * 1000 * 2 = 1000 in the scaled image,
    // less half the box, gives 500 and so a translation of -500.
    QTest::newRow("centre") << 2.0 << QPointF(75, 37.5) << minimap << kBox << true << QPointF(-500, -250);
    QTest::newRow("centre at 3") << 3.0 << QPointF(75, 37.5) << minimap << kBox << true << QPointF(-1000, -500);
    // Centring on a corner would show space beyond the image, so the translation is held between 0
    // and box * (1 - scale): here 0, and -1000 and -500 for the opposite corner.
    QTest::newRow("top-left") << 2.0 << QPointF(0, 0) << minimap << kBox << true << QPointF(0, 0);
    QTest::newRow("bottom-right") << 2.0 << QPointF(150, 75) << minimap << kBox << true << QPointF(-1000, -500);
    // At scale 4 the limits are 1000 * -3 and 500 * -3, which a press far outside the minimap
    // reaches but does not pass.
    QTest::newRow("beyond the bottom-right") << 4.0 << QPointF(400, 400) << minimap << kBox << true << QPointF(-3000, -1500);
    // A scale of 1.001 still counts as not zoomed, so there is nothing to move.
    QTest::newRow("not zoomed") << 1.001 << QPointF(75, 37.5) << minimap << kBox << false << QPointF();
    QTest::newRow("empty minimap") << 2.0 << QPointF(75, 37.5) << QSizeF(0, 75) << kBox << false << QPointF();
    QTest::newRow("empty box") << 2.0 << QPointF(75, 37.5) << minimap << QSizeF(1000, 0) << false << QPointF();
}

void TestImageZoom::previewPress()
{
    QFETCH(double, scale);
    QFETCH(QPointF, press);
    QFETCH(QSizeF, preview);
    QFETCH(QSizeF, box);
    QFETCH(QPointF, translation);
    // The starting translation of -1 matches none of the expected ones, so a result can only pass
    // if it was computed from the press.
    const auto next = image_zoom::previewPress(ZoomTransform{scale, -1, -1}, press, preview, box);
    QTEST(next.has_value(), "moves");
    // Rows that expect no move are done here; there is no transform to compare.
    if (!next)
        return;
    QCOMPARE(next->scale, scale);
    QVERIFY2(near(next->tx, translation.x()) && near(next->ty, translation.y()), qPrintable(QStringLiteral("%1 %2").arg(next->tx).arg(next->ty)));
}

void TestImageZoom::previewSize_data()
{
    QTest::addColumn<double>("aspect");
    QTest::addColumn<QSizeF>("size");

    // The longer side is 150 and the other follows from the aspect: 150 * 0.5 = 75 wide here, 150
    // / 3 = 50 high in the next row.
    QTest::newRow("tall") << 0.5 << QSizeF(75, 150);
    QTest::newRow("wide") << 3.0 << QSizeF(150, 50);
    QTest::newRow("16:9") << 16.0 / 9.0 << QSizeF(150, 84.375);
    QTest::newRow("square") << 1.0 << QSizeF(150, 150);
    // An aspect of zero cannot be divided by and gives a square.
    QTest::newRow("no aspect") << 0.0 << QSizeF(150, 150);
}

void TestImageZoom::previewSize()
{
    QFETCH(double, aspect);
    QTEST(image_zoom::previewSize(aspect), "size");
}

void TestImageZoom::aspectRatio_data()
{
    using Text = std::optional<QString>;
    QTest::addColumn<QSizeF>("reported");
    QTest::addColumn<Text>("width");
    QTest::addColumn<Text>("height");
    QTest::addColumn<double>("ratio");

    const Text none;
    // The reported size wins over the metadata: 1000 / 2000 = 0.5, although the texts would give
    // 1.5.
    QTest::newRow("reported first") << QSizeF(1000, 2000) << Text(u"6000"_qs) << Text(u"4000"_qs) << 0.5;
    QTest::newRow("metadata next") << QSizeF() << Text(u"6000"_qs) << Text(u"4000"_qs) << 1.5;
    // Surrounding spaces and decimals are accepted in the texts: 300.5 / 601 = 0.5.
    QTest::newRow("metadata decimals") << QSizeF(0, 0) << Text(u" 300.5 "_qs) << Text(u"601"_qs) << 0.5;
    QTest::newRow("nothing") << QSizeF() << none << none << 16.0 / 9.0;
    QTest::newRow("width only") << QSizeF() << Text(u"6000"_qs) << none << 16.0 / 9.0;
    QTest::newRow("zero height") << QSizeF() << Text(u"6000"_qs) << Text(u"0"_qs) << 16.0 / 9.0;
    // Qt parses "inf" and "nan" as valid numbers, so a successful conversion alone does not make a
    // side usable.
    QTest::newRow("inf width") << QSizeF() << Text(u"inf"_qs) << Text(u"4000"_qs) << 16.0 / 9.0;
    QTest::newRow("nan height") << QSizeF() << Text(u"6000"_qs) << Text(u"nan"_qs) << 16.0 / 9.0;
    // Each side is finite and positive here, but the quotient is not, so the ratio itself has to
    // be checked as well.
    QTest::newRow("ratio overflows") << QSizeF() << Text(u"1e308"_qs) << Text(u"1e-308"_qs) << 16.0 / 9.0;
    QTest::newRow("not a number") << QSizeF() << Text(u"wide"_qs) << Text(u"4000"_qs) << 16.0 / 9.0;
    QTest::newRow("negative") << QSizeF() << Text(u"-6000"_qs) << Text(u"4000"_qs) << 16.0 / 9.0;
    // One zero side is enough to discard the reported size; the metadata then gives 200 / 100 = 2.
    QTest::newRow("reported zero falls to metadata") << QSizeF(0, 500) << Text(u"200"_qs) << Text(u"100"_qs) << 2.0;
}

void TestImageZoom::aspectRatio()
{
    using Text = std::optional<QString>;
    QFETCH(QSizeF, reported);
    QFETCH(Text, width);
    QFETCH(Text, height);
    QFETCH(double, ratio);
    QVERIFY(near(image_zoom::aspectRatio(reported, width, height), ratio));
}

void TestImageZoom::fittedBoxKeepsTheAspectInsideTheSpace_data()
{
    QTest::addColumn<QSizeF>("space");
    QTest::addColumn<double>("aspect");
    QTest::addColumn<QSizeF>("box");

    // Here the height is the limit, 800 * 0.5 = 400 wide; in the next row it is the width, 1000 /
    // 2 = 500 high.
    QTest::newRow("wide space, tall image") << QSizeF(1000, 800) << 0.5 << QSizeF(400, 800);
    QTest::newRow("tall space, wide image") << QSizeF(1000, 800) << 2.0 << QSizeF(1000, 500);
    QTest::newRow("no height") << QSizeF(1000, 0) << 2.0 << QSizeF(1000, 0);
    // Negative space is treated as none, so the box does not get a negative size.
    QTest::newRow("negative space") << QSizeF(-5, -5) << 2.0 << QSizeF(0, 0);
}

void TestImageZoom::fittedBoxKeepsTheAspectInsideTheSpace()
{
    QFETCH(QSizeF, space);
    QFETCH(double, aspect);
    QTEST(image_zoom::fittedBox(space, aspect), "box");
}

void TestImageZoom::viewportFollowsTheTranslation()
{
    const QSizeF minimap(150, 75);
    QCOMPARE(image_zoom::viewportRect(ZoomTransform{}, kBox, minimap), QRectF(0, 0, 150, 75));
    // At scale 2 half of each side is visible, 75 by 37.5. The offset is the translation taken
    // back to the image and scaled down: 1000 / 2 / 1000 * 150 = 75.
    QCOMPARE(image_zoom::viewportRect(ZoomTransform{2, -1000, -500}, kBox, minimap), QRectF(75, 37.5, 75, 37.5));
    // A translation beyond the image is held at its edge; an empty box keeps the viewport at the origin.
    QCOMPARE(image_zoom::viewportRect(ZoomTransform{2, -5000, 100}, kBox, minimap), QRectF(75, 0, 75, 37.5));
    // The size depends on the scale alone, so it is still half the minimap although there is no
    // box to place it in.
    QCOMPARE(image_zoom::viewportRect(ZoomTransform{2, -500, -250}, QSizeF(0, 0), minimap), QRectF(0, 0, 75, 37.5));
}

void TestImageZoom::outlineStaysInsideTheMinimap_data()
{
    QTest::addColumn<QRectF>("viewport");
    QTest::addColumn<QRectF>("inner");

    // The outline lies half a unit inside the viewport on each side, so 150 by 75 becomes 149 by
    // 74 starting at 0.5.
    QTest::newRow("whole minimap") << QRectF(0, 0, 150, 75) << QRectF(0.5, 0.5, 149, 74);
    QTest::newRow("bottom-right quarter") << QRectF(75, 37.5, 75, 37.5) << QRectF(75.5, 38, 74, 36.5);
    // Clipping to the minimap comes before the inset, so an oversized viewport gives the same
    // outline as the whole minimap.
    QTest::newRow("beyond the edges") << QRectF(-20, -20, 400, 400) << QRectF(0.5, 0.5, 149, 74);
    // Insetting an empty viewport stops at size zero instead of going to -1.
    QTest::newRow("empty") << QRectF(10, 10, 0, 0) << QRectF(10.5, 10.5, 0, 0);
}

void TestImageZoom::outlineStaysInsideTheMinimap()
{
    QFETCH(QRectF, viewport);
    const auto inner = image_zoom::outlineRect(viewport, {150, 75});
    QVERIFY(inner);
    QTEST(*inner, "inner");
    QVERIFY(!image_zoom::outlineRect(viewport, {0, 75}));
}

// The geometry needs no window or GUI application, so a core application is enough.
QTEST_GUILESS_MAIN(TestImageZoom)
#include "tst_image_zoom.moc"
