#include <QTest>

#include "features/dashboard/utils/padded_identifier_formatter.h"

// The identifier field's edit rule: the field's text and cursor after an edit, through the
// character filter and the padding formatter, give the text and cursor the field keeps.
class TestPaddedIdentifierFormatter : public QObject
{
    Q_OBJECT
private slots:
    void edits_data();
    void edits();
};

void TestPaddedIdentifierFormatter::edits_data()
{
    QTest::addColumn<QString>("edited");
    QTest::addColumn<int>("cursor");
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("keptCursor");
    // From AB12 with the cursor where the edit left it.
    QTest::newRow("type at the end overwrites the last") << "AB12X" << 5 << "AB1X" << 4;
    QTest::newRow("type at the start overwrites the next") << "XAB12" << 1 << "XB12" << 1;
    QTest::newRow("type in the middle") << "ABX12" << 3 << "ABX2" << 3;
    QTest::newRow("backspace at the end pads after the cursor") << "AB1" << 3 << "AB10" << 3;
    QTest::newRow("backspace at the start of the text") << "B12" << 0 << "0B12" << 0;
    QTest::newRow("delete all") << "" << 0 << "0000" << 0;
    QTest::newRow("paste abcdef at the end") << "AB12abcdef" << 10 << "ABCD" << 4;
    QTest::newRow("paste abcdef at the start") << "abcdefAB12" << 6 << "ABCD" << 4;
    QTest::newRow("a hyphen is dropped") << "AB12-" << 5 << "AB12" << 4;
    QTest::newRow("a space in the middle is dropped") << "AB 12" << 3 << "AB12" << 2;
    QTest::newRow("lower case goes up") << "ab12" << 4 << "AB12" << 4;
    QTest::newRow("non-ASCII letter is dropped") << QString::fromUtf8("ABé12") << 3 << "AB12" << 2;
}

void TestPaddedIdentifierFormatter::edits()
{
    QFETCH(QString, edited);
    QFETCH(int, cursor);
    QFETCH(QString, text);
    QFETCH(int, keptCursor);
    const IdentifierEdit result = PaddedIdentifierFormatter::formatEditUpdate(PaddedIdentifierFormatter::filter({edited, cursor, cursor}));
    QCOMPARE(result.text, text);
    QCOMPARE(result.selectionStart, keptCursor);
    QCOMPARE(result.text.size(), 4);
}

QTEST_APPLESS_MAIN(TestPaddedIdentifierFormatter)
#include "tst_padded_identifier_formatter.moc"
