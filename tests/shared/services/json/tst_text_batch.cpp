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
    QString ascii, empty, accented, last, longAscii, lateAccent, midAccent, tailAccent;
    std::optional<QString> optional;
    TextBatch batch;
    batch.add(ascii, "clip.mp4");
    // Long texts are widened in steps: one that fills them, and non-ASCII bytes met in a
    // later step and in the tail.
    batch.add(longAscii, "m-100000042-4c1e-9a57-5d2b7e3f_thumb.jpg");
    batch.add(lateAccent, "media/server/s1/caf\xC3\xA9-at-dawn.mp4");
    batch.add(midAccent, "0123456789abcdefgh\xC3\xA9ijklmn");
    batch.add(tailAccent, "0123456789abcdefghijklmnopqr\xC3\xA9");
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
    QCOMPARE(longAscii, QStringLiteral("m-100000042-4c1e-9a57-5d2b7e3f_thumb.jpg"));
    QCOMPARE(lateAccent, QString::fromUtf8("media/server/s1/caf\xC3\xA9-at-dawn.mp4"));
    QCOMPARE(midAccent, QString::fromUtf8("0123456789abcdefgh\xC3\xA9ijklmn"));
    QCOMPARE(tailAccent, QString::fromUtf8("0123456789abcdefghijklmnopqr\xC3\xA9"));
    for (const QString *text : {&ascii, &accented, &*optional, &last, &longAscii, &lateAccent, &midAccent, &tailAccent})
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
