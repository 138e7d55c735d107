/*
 * Parses small JSON texts and compares what metadata_json makes of them, as export bytes, as typed
 * runs for the screen and as the flat form, with exact expected results. Both outputs share the
 * number forms and the two-space indent, but they differ in two ways: the screen keeps a short
 * array of numbers and booleans on one line, and it shows a line break inside a string as it is
 * where the export writes an escape. The flat form is checked against the runs, so the run builder
 * is the reference for it.
 */
#include <QTest>

#include <cmath>

#include "features/dashboard/widgets/server_content/media/maximized/utils/metadata_json.h"

using metadata_json::Run;
using Kind = Run::Kind;

namespace {

// The result is dereferenced without a check, so the text must be valid JSON with an object at the
// top.
JsonObject object(const QByteArray &text)
{
    return *JsonDocument::parse(text).toObject();
}

// Joins the texts and drops the kinds, which gives what a reader of the page sees.
QString shown(const QList<Run> &runs)
{
    QString text;
    for (const Run &run : runs)
        text += run.text;
    return text;
}

} // namespace

// The metadata map as the page shows and exports it: the number forms, the export's exact
// text, the on-screen runs and their kinds, and the flat form's lines.
class TestMetadataJson : public QObject
{
    Q_OBJECT
private slots:
    void numbers_data();
    void numbers();
    void exportOfEveryCase();
    void emptyOrMissingMapIsBraces();
    void onScreenRuns();
    void flatFormHoldsTheSameLines();
};

// An integer keeps its digits, while a number written with a fraction or an exponent stays visibly
// real: 1e2 becomes "100.0", not "100".
void TestMetadataJson::numbers_data()
{
    QTest::addColumn<QByteArray>("written");
    QTest::addColumn<QString>("text");

    QTest::newRow("integer") << QByteArray("30") << "30";
    QTest::newRow("whole real") << QByteArray("30.0") << "30.0";
    QTest::newRow("exponent without fraction") << QByteArray("1e2") << "100.0";
    // The upper limit of the plain form: 1e20 is still written out with ".0", and from 1e21 on the
    // exponent form is used, with a plus sign.
    QTest::newRow("1e20") << QByteArray("1e20") << "100000000000000000000.0";
    QTest::newRow("1e21") << QByteArray("1e21") << "1e+21";
    QTest::newRow("-1.5e21") << QByteArray("-1.5e21") << "-1.5e+21";
    // The lower limit: 0.000001 is still plain, while 1e-7, one power of ten smaller, takes the
    // exponent.
    QTest::newRow("0.000001") << QByteArray("0.000001") << "0.000001";
    QTest::newRow("1e-7") << QByteArray("1e-7") << "1e-7";
    QTest::newRow("0.1 + 0.2") << QByteArray("0.30000000000000004") << "0.30000000000000004";
    // A double cannot hold this value and would give 9007199254740992, so the row fails if
    // integers ever pass through one.
    QTest::newRow("2^53 + 1") << QByteArray("9007199254740993") << "9007199254740993";
    QTest::newRow("negative integer") << QByteArray("-42") << "-42";
    QTest::newRow("1.25e-10") << QByteArray("1.25e-10") << "1.25e-10";
    QTest::newRow("123.456") << QByteArray("123.456") << "123.456";
}

void TestMetadataJson::numbers()
{
    QFETCH(QByteArray, written);
    QFETCH(QString, text);
    // The number is placed into the JSON text as written, so the parser decides whether it is an
    // integer or a real.
    const JsonObject map = object("{\"n\":" + written + "}");
    QCOMPARE(metadata_json::numberText(*map.value("n")), text);
    // The export writes the same form.
    QCOMPARE(metadata_json::exportText(map), "{\n  \"n\": " + text.toLatin1() + "\n}");
}

void TestMetadataJson::exportOfEveryCase()
{
    const QByteArray input = R"({"format":{"duration":"12.5","bit_rate":30,"ratio":30.0,"big":1e21,"tiny":1e-7,)"
                             R"("sum":0.30000000000000004,"id":9007199254740993},)"
                             R"("short":[1,2.5,true],"empty":{},"none":[],"null":null,)"
                             R"("text":"quote \" slash \\ tab \t nl \n bell \u0007 del \u007f é / <b>"})";
    const QByteArray expected = "{\n"
                                "  \"format\": {\n"
                                "    \"duration\": \"12.5\",\n"
                                "    \"bit_rate\": 30,\n"
                                "    \"ratio\": 30.0,\n"
                                "    \"big\": 1e+21,\n"
                                "    \"tiny\": 1e-7,\n"
                                "    \"sum\": 0.30000000000000004,\n"
                                "    \"id\": 9007199254740993\n"
                                "  },\n"
                                "  \"short\": [\n"
                                "    1,\n"
                                "    2.5,\n"
                                "    true\n"
                                "  ],\n"
                                "  \"empty\": {},\n"
                                "  \"none\": [],\n"
                                "  \"null\": null,\n"
                                "  \"text\": \"quote \\\" slash \\\\ tab \\t nl \\n bell \\u0007 del \x7f \xc3\xa9 / <b>\"\n"
                                "}";
    QCOMPARE(metadata_json::exportText(object(input)), expected);
}

// A missing map and an empty one look alike in both outputs: two braces with no line break between
// them.
void TestMetadataJson::emptyOrMissingMapIsBraces()
{
    QCOMPARE(metadata_json::exportText(std::nullopt), QByteArray("{}"));
    QCOMPARE(metadata_json::exportText(object("{}")), QByteArray("{}"));
    QCOMPARE(shown(metadata_json::buildJsonSpans(std::nullopt)), QStringLiteral("{}"));
    QCOMPARE(shown(metadata_json::buildJsonSpans(object("{}"))), QStringLiteral("{}"));
}

// Three numbers and booleans stay on one line, five numbers are broken up, and two strings are
// broken up although there are only two. So both the length and the kind of the elements decide.
void TestMetadataJson::onScreenRuns()
{
    const QList<Run> runs =
        metadata_json::buildJsonSpans(object(R"({"a":[1,2.5,true],"b":[1,2,3,4,5],"c":null,"d":["x","y"],"e":"<i>\n</i>"})"));
    QCOMPARE(shown(runs), QStringLiteral("{\n"
                                         "  \"a\": [ 1, 2.5, true ],\n"
                                         "  \"b\": [\n"
                                         "    1,\n"
                                         "    2,\n"
                                         "    3,\n"
                                         "    4,\n"
                                         "    5\n"
                                         "  ],\n"
                                         "  \"c\": null,\n"
                                         "  \"d\": [\n"
                                         "    \"x\",\n"
                                         "    \"y\"\n"
                                         "  ],\n"
                                         "  \"e\": \"<i>\n</i>\"\n"
                                         "}"));
    // The first member, run by run.
    const QList<Run> first = runs.mid(2, 10);
    QCOMPARE(first, (QList<Run>{{Kind::Plain, u"  "_qs},
                                {Kind::Key, u"\"a\""_qs},
                                {Kind::Punctuation, u": "_qs},
                                {Kind::Punctuation, u"[ "_qs},
                                {Kind::Number, u"1"_qs},
                                {Kind::Punctuation, u", "_qs},
                                {Kind::Number, u"2.5"_qs},
                                {Kind::Punctuation, u", "_qs},
                                {Kind::Boolean, u"true"_qs},
                                {Kind::Punctuation, u" ]"_qs}}));
    const auto nullRun = std::find_if(runs.begin(), runs.end(), [](const Run &run) { return run.kind == Kind::Null; });
    QVERIFY(nullRun != runs.end());
    QCOMPARE(nullRun->text, u"null"_qs);
    QCOMPARE(runs.last(), (Run{Kind::Punctuation, u"}"_qs}));
    // A nested value's closing bracket carries its indent.
    QVERIFY(runs.contains(Run{Kind::Punctuation, u"  ]"_qs}));
}

// The flat form keeps one text for the whole map, with runs that point into it and the index of
// each line's first run. Rebuilding every line from it must give the same runs, kinds included, as
// splitting the run list.
void TestMetadataJson::flatFormHoldsTheSameLines()
{
    const JsonObject map = object(R"({"a":{"b":[1,{"c":"d"}]},"e":[true,false]})");
    const QList<QList<Run>> lines = metadata_json::splitLines(metadata_json::buildJsonSpans(map));
    const metadata_json::FlatText flat = metadata_json::flatten(map);
    // Checked before the loop, which uses the same line number as an index into both lists.
    QCOMPARE(flat.lineStarts.size(), lines.size());
    QCOMPARE(flat.text, shown(metadata_json::buildJsonSpans(map)));
    for (qsizetype line = 0; line < lines.size(); ++line) {
        // A line ends where the next one starts; the last has no successor and ends with the run
        // list.
        const qsizetype end = line + 1 < flat.lineStarts.size() ? flat.lineStarts[line + 1] : flat.runs.size();
        QList<Run> rebuilt;
        // lineStarts counts runs, while start and length of a run count characters in flat.text,
        // so the two must not be mixed.
        for (qsizetype i = flat.lineStarts[line]; i < end; ++i)
            rebuilt.append({flat.runs[i].kind, flat.text.mid(flat.runs[i].start, flat.runs[i].length)});
        QCOMPARE(rebuilt, lines[line]);
    }
}

// Only values in memory are compared, so no application object or event loop is needed.
QTEST_APPLESS_MAIN(TestMetadataJson)
#include "tst_metadata_json.moc"
