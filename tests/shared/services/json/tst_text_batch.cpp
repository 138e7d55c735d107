#include <QTest>

#include "shared/services/json/text_batch.h"

// The texts of one record share a block; each must still behave as a string of its own.
class TestTextBatch : public QObject
{
    Q_OBJECT
private slots:
    void textsAreExactAndTerminated();
    void changingOneLeavesTheOthers();
    void textsOutliveEachOther();
};

void TestTextBatch::textsAreExactAndTerminated()
{
    QString ascii, empty, accented, last;
    std::optional<QString> optional;
    TextBatch batch;
    batch.add(ascii, "clip.mp4");
    batch.add(empty, "");
    batch.add(accented, "Été à la mer \xF0\x9F\x8C\x8A");
    batch.add(optional.emplace(), "u1");
    batch.add(last, "z");
    batch.build();

    QCOMPARE(ascii, QStringLiteral("clip.mp4"));
    QVERIFY(!empty.isNull());
    QVERIFY(empty.isEmpty());
    QCOMPARE(accented, QString::fromUtf8("Été à la mer \xF0\x9F\x8C\x8A"));
    QCOMPARE(*optional, QStringLiteral("u1"));
    QCOMPARE(last, QStringLiteral("z"));
    for (const QString *text : {&ascii, &accented, &*optional, &last})
        QCOMPARE(text->utf16()[text->size()], u'\0');
}

void TestTextBatch::changingOneLeavesTheOthers()
{
    QString first, second;
    TextBatch batch;
    batch.add(first, "abc");
    batch.add(second, "def");
    batch.build();

    first.append(QStringLiteral("XYZ"));
    first[0] = u'A';
    second.prepend(u'>');
    QCOMPARE(first, QStringLiteral("AbcXYZ"));
    QCOMPARE(second, QStringLiteral(">def"));
}

void TestTextBatch::textsOutliveEachOther()
{
    QString kept;
    {
        QString dropped;
        TextBatch batch;
        batch.add(dropped, "first");
        batch.add(kept, "second");
        batch.build();
    }
    // With its neighbour gone the string owns the block alone and may grow into it.
    kept.append(QStringLiteral(" and more text than the block held"));
    QCOMPARE(kept, QStringLiteral("second and more text than the block held"));
    QString copy = kept;
    copy.chop(5);
    QCOMPARE(kept, QStringLiteral("second and more text than the block held"));
}

QTEST_GUILESS_MAIN(TestTextBatch)
#include "tst_text_batch.moc"
