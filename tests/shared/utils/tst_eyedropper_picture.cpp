/*
 * Checks which pixel an eyedropper picture picks for a position, and how its hex label is written
 * and placed, on a small made-up capture whose red value tells which pixel was read.
 */
#include "shared/utils/eyedropper_picture.h"

#include <QTest>

class TestEyedropperPicture : public QObject
{
    Q_OBJECT

private slots:
    void picksTheClampedNearestPixelOpaque_data();
    void picksTheClampedNearestPixelOpaque();
    void labelsAndPlacesTheHexValue();
};

namespace {

// 4 x 2 pixels over a boundary of 8 x 4 logical pixels; pixel (c, r) has red 10c + r, green 200,
// blue 7 and alpha 128 (premultiplied capture).
EyedropperPicture picture()
{
    QByteArray rgba;
    // Rows on the outside, columns inside: the bytes run row by row, four to a pixel, 32 in all.
    for (int row = 0; row < 2; ++row)
        for (int column = 0; column < 4; ++column)
            rgba.append(char(10 * column + row)).append(char(200)).append(char(7)).append(char(128));
    return EyedropperPicture(4, 2, rgba, QSizeF(8, 4));
}

} // namespace

void TestEyedropperPicture::picksTheClampedNearestPixelOpaque_data()
{
    QTest::addColumn<QPointF>("position");
    QTest::addColumn<int>("red");
    QTest::newRow("origin") << QPointF(0, 0) << 0;
    // Two logical units make one pixel, so (1, 1) is pixel position (0.5, 0.5) and rounds to pixel
    // (1, 1), red 11.
    QTest::newRow("half rounds away from zero") << QPointF(1, 1) << 11;
    // (8, 4) maps to (4, 2), one past the end, and is clamped to pixel (3, 1), red 31.
    QTest::newRow("bottom-right corner") << QPointF(8, 4) << 31;
    QTest::newRow("outside, clamped") << QPointF(-20, 99) << 1;
}

void TestEyedropperPicture::picksTheClampedNearestPixelOpaque()
{
    QFETCH(QPointF, position);
    QFETCH(int, red);
    const QColor colour = picture().colourAt(position);
    QCOMPARE(colour.red(), red);
    QCOMPARE(colour.green(), 200);
    QCOMPARE(colour.alpha(), 255);
}

void TestEyedropperPicture::labelsAndPlacesTheHexValue()
{
    QCOMPARE(EyedropperPicture::hexLabel(QColor(255, 0, 0)), QStringLiteral("#FF0000"));
    QCOMPARE(EyedropperPicture::hexLabel(QColor(0x0e, 0xab, 0xcd)), QStringLiteral("#0EABCD"));
    // 150 + 20 = 170 still fits a limit of 170, but not 169, where the result becomes 30.
    QCOMPARE(EyedropperPicture::labelTop(100, 20, 400), 150.0);
    QCOMPARE(EyedropperPicture::labelTop(100, 20, 170), 150.0);
    QCOMPARE(EyedropperPicture::labelTop(100, 20, 169), 30.0);
}

QTEST_GUILESS_MAIN(TestEyedropperPicture)
#include "tst_eyedropper_picture.moc"
