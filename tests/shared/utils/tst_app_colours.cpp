/*
 * Checks how AppColours::fromHex turns text into a colour, row by row, comparing the packed ARGB
 * value. Text that cannot be read must give the caller's fallback, or a built-in colour when none
 * is passed.
 */
#include <QTest>

#include "shared/utils/app_colours.h"

class TestAppColours : public QObject
{
    Q_OBJECT
private slots:
    void fromHex_data();
    void fromHex();
};

void TestAppColours::fromHex_data()
{
    const QColor white(Qt::white);
    QTest::addColumn<QString>("text");
    QTest::addColumn<QColor>("fallback");
    QTest::addColumn<QRgb>("argb");
    // The built-in colour expected when the text is unusable and the row has no fallback.
    const QRgb panel = 0xFF131315;
    QTest::newRow("#RRGGBB") << "#00AFEF" << QColor() << 0xFF00AFEFu;
    QTest::newRow("lower case, no #") << "00afef" << QColor() << 0xFF00AFEFu;
    QTest::newRow("spaces around") << "  #00AFEF \t" << QColor() << 0xFF00AFEFu;
    QTest::newRow("every # removed") << "##00AF#EF" << QColor() << 0xFF00AFEFu;
    // Eight digits carry alpha last, so the final 80 moves to the front: 00AFEF80 becomes
    // 0x8000AFEF.
    QTest::newRow("RRGGBBAA, alpha last") << "#00AFEF80" << QColor() << 0x8000AFEFu;
    // Not widened to six digits: the value is simply 0xFFF, which leaves alpha at 0.
    QTest::newRow("three digits read as they are") << "#FFF" << QColor() << 0x00000FFFu;
    // 0x12FF00AFEF loses its leading 12, and the rest is taken as ARGB without moving alpha.
    QTest::newRow("longer than 8 digits keeps the low 32 bits") << "12FF00AFEF" << QColor() << 0xFF00AFEFu;
    QTest::newRow("empty") << "" << QColor() << panel;
    QTest::newRow("spaces only") << "   " << QColor() << panel;
    QTest::newRow("only #") << "#" << QColor() << panel;
    QTest::newRow("not hex") << "#GG0000" << QColor() << panel;
    QTest::newRow("inner space") << "00 AFEF" << QColor() << panel;
    QTest::newRow("plus sign") << "+0AFEF" << QColor() << panel;
    QTest::newRow("minus sign") << "-00AFEF" << QColor() << panel;
    QTest::newRow("0x prefix, 8 characters") << "0x00AFEF" << QColor() << panel;
    QTest::newRow("0x prefix, 5 characters") << "0xFFF" << QColor() << panel;
    QTest::newRow("more than 64 bits") << "1FFFFFFFFFFFFFFFF" << QColor() << panel;
    QTest::newRow("given fallback") << "#GG0000" << white << 0xFFFFFFFFu;
    QTest::newRow("given fallback, parsed anyway") << "#202025" << white << 0xFF202025u;
}

void TestAppColours::fromHex()
{
    QFETCH(QString, text);
    QFETCH(QColor, fallback);
    QFETCH(QRgb, argb);
    // An invalid QColor in the row stands for "no fallback given" and selects the one-argument
    // call.
    const QColor colour = fallback.isValid() ? AppColours::fromHex(text, fallback) : AppColours::fromHex(text);
    QCOMPARE(colour.rgba(), argb);
}

QTEST_APPLESS_MAIN(TestAppColours)

#include "tst_app_colours.moc"
