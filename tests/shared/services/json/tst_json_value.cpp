/*
 * Parses JSON text and checks the values, the compact text written back from them, and when the
 * parser reads its input in place. Qt Test runs each private slot once, or once per row when a
 * slot of the same name ending in _data fills a table. Many tests send text through
 * JsonDocument::parse and toJsonText, so a fault in either half shows as a mismatch. The in-place
 * tests depend on how much capacity a QByteArray has after its last byte, measured against
 * JsonDocument::padding.
 */
#include <QRandomGenerator>
#include <QTest>

#include "shared/services/json/json_value.h"

class TestJsonValue : public QObject
{
    Q_OBJECT
private slots:
    void numberKinds_data();
    void numberKinds();
    void objectKeepsKeyOrderAndNull();
    void valuesOutliveTheirDocument();
    void compactText_data();
    void compactText();
    void compactTextEscapesAtEveryPosition();
    void spareRoomIsNotRead();
    void inPlaceOnlyWithRoomAfterTheEnd_data();
    void inPlaceOnlyWithRoomAfterTheEnd();
    void invalidTextFails();
};

void TestJsonValue::numberKinds_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<bool>("isInteger");
    QTest::addColumn<double>("asDouble");
    QTest::newRow("plain integer") << QByteArray("5") << true << 5.0;
    QTest::newRow("negative integer") << QByteArray("-12") << true << -12.0;
    // The spelling decides the kind, not the value: 5.0 is whole and 1e2 equals 100, yet both must
    // count as reals.
    QTest::newRow("fraction") << QByteArray("5.0") << false << 5.0;
    QTest::newRow("exponent") << QByteArray("1e2") << false << 100.0;
    QTest::newRow("fraction and exponent") << QByteArray("2.5E-1") << false << 0.25;
}

void TestJsonValue::numberKinds()
{
    QFETCH(QByteArray, text);
    QFETCH(bool, isInteger);
    QFETCH(double, asDouble);
    const JsonValue value = JsonDocument::parse(text);
    QCOMPARE(value.isInteger(), isInteger);
    // toInteger gives nothing for a real, even a whole one, so 5.0 must not turn into 5 unnoticed.
    QCOMPARE(value.toInteger().has_value(), isInteger);
    QCOMPARE(*value.toDouble(), asDouble);
    QVERIFY(!value.toString());
}

void TestJsonValue::objectKeepsKeyOrderAndNull()
{
    const JsonObject object = *JsonDocument::parse(QByteArray(R"({"b":1,"a":null,"c":"x"})")).toObject();
    QStringList keys;
    object.forEach([&](std::string_view key, const JsonValue &) { keys << QString::fromUtf8(key.data(), key.size()); });
    QCOMPARE(keys, QStringList({"b", "a", "c"}));
    // A null member is present and holds a null value, while a missing key gives an empty
    // optional; callers can tell the two apart.
    QVERIFY(object.value("a")->isNull());
    QVERIFY(!object.value("missing"));
    QCOMPARE(*object.value("c")->toString(), QStringLiteral("x"));
}

void TestJsonValue::valuesOutliveTheirDocument()
{
    // Declared outside the block so that it is still there once the object and the document it
    // came from are destroyed.
    std::optional<JsonValue> inner;
    {
        const JsonObject object = *JsonDocument::parse(QByteArray(R"({"data":{"t":"é"}})")).toObject();
        inner = object.value("data");
    }
    QCOMPARE(*inner->toObject()->value("t")->toString(), QStringLiteral("é"));
    QCOMPARE(inner->toJsonText(), QByteArray(R"({"t":"é"})"));
}

void TestJsonValue::compactText_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<QByteArray>("compact");
    // The last number is 2^64 - 1, too large for a signed 64-bit integer and not exact as a
    // double, so it must be kept as unsigned.
    QTest::newRow("scalars") << QByteArray(R"( [ null , true , false , 0 , -7 , 18446744073709551615 ] )")
                             << QByteArray(R"([null,true,false,0,-7,18446744073709551615])");
    // The writer keeps a fraction or an exponent in each real, so that parsing its output gives a
    // real again: 1e2 comes out as 100.0, not 100. Negative zero keeps its sign.
    QTest::newRow("reals stay reals") << QByteArray("[5.0, 1e2, 2.5, -0.0, 1e300]") << QByteArray("[5.0,100.0,2.5,-0.0,1e+300]");
    QTest::newRow("nested, empty and key order") << QByteArray(R"({"z": {"a": []}, "b": {}, "a": [[1], {"k": "v"}]})")
                                                 << QByteArray(R"({"z":{"a":[]},"b":{},"a":[[1],{"k":"v"}]})");
    // An escaped slash is valid input but is written plain, and the two UTF-8 bytes of the
    // accented letter pass through unescaped.
    QTest::newRow("escapes") << QByteArray("{\"q\\\"k\":\"a\\\"b\\\\c\\/d\\n\\r\\t\\b\\f\\u0001\\u001f \xC3\xA9\"}")
                             << QByteArray("{\"q\\\"k\":\"a\\\"b\\\\c/d\\n\\r\\t\\b\\f\\u0001\\u001f \xC3\xA9\"}");
    // Longer than the writer's first buffer, and each byte escaped to six.
    QByteArray escapedControls;
    for (int i = 0; i < 300; ++i)
        escapedControls += "\\u0001";
    QTest::newRow("long escaped text") << QByteArray("[\"" + escapedControls + "\"]") << QByteArray("[\"" + escapedControls + "\"]");
    QTest::newRow("long plain text") << QByteArray("[\"" + QByteArray(5000, 'x') + "\", 1]")
                                     << QByteArray("[\"" + QByteArray(5000, 'x') + "\",1]");
}

void TestJsonValue::compactText()
{
    QFETCH(QByteArray, text);
    QFETCH(QByteArray, compact);
    QCOMPARE(JsonDocument::parse(text).toJsonText(), compact);
    // The same text again from the writer's reused buffer.
    QCOMPARE(JsonDocument::parse(text).toJsonText(), compact);
}

void TestJsonValue::compactTextEscapesAtEveryPosition()
{
    // Texts of every length to 40 with bytes that need escaping at random places, against a
    // byte-by-byte escaper.
    const auto escape = [](const QByteArray &bytes) {
        QByteArray out = "\"";
        for (const char byte : bytes) {
            // Unsigned, because with a signed char any byte from 0x80 up would be negative and
            // fall into the control range below.
            const auto c = static_cast<unsigned char>(byte);
            if (c == '"' || c == '\\')
                out += '\\' + QByteArray(1, byte);
            else if (c == '\n')
                out += "\\n";
            else if (c < 0x20)
                out += "\\u00" + QByteArray::number(c, 16).rightJustified(2, '0');
            else
                out += byte;
        }
        return out + '"';
    };
    const QByteArray special("\"\\\n\x01\x1f");
    // The fixed seed gives the same texts in each run, so a failure can be repeated.
    QRandomGenerator random(11);
    for (int length = 0; length <= 40; ++length) {
        for (int round = 0; round < 40; ++round) {
            QByteArray bytes(length, 'a');
            for (char &byte : bytes) {
                // About one byte in ten is special, one in ten is printable from 0x20 to 0x7e
                // (which may again be a quote or backslash), and the rest are plain.
                const quint32 pick = random.bounded(10);
                byte = pick == 0 ? special[int(random.bounded(special.size()))] : pick == 1 ? char(0x20 + random.bounded(0x5f)) : 'k';
            }
            // The escaped text is both input and expected output: it is already in compact form,
            // so the round trip must not change it.
            const QByteArray expected = escape(bytes);
            QCOMPARE(JsonDocument::parse(expected).toJsonText(), expected);
        }
    }
}

void TestJsonValue::spareRoomIsNotRead()
{
    // Text read in place: what lies in the spare room after its end must not count.
    for (const QByteArray full : {QByteArray("12345678901234567890"), QByteArray("{\"a\":[1,2]}],\"b\":3}")}) {
        QByteArray text = full + QByteArray(JsonDocument::padding, '7');
        // The object is cut to its first 11 bytes, {"a":[1,2]}, and the number to 12. Shrinking
        // keeps the allocation, so old bytes remain beyond the new end.
        text.resize(full.startsWith('{') ? 11 : 2);
        // Checks the set-up: had resize given memory back, the text would no longer qualify for
        // reading in place and the case would prove nothing.
        QVERIFY(text.capacity() - text.size() >= JsonDocument::padding);
        const JsonValue value = JsonDocument::parse(text);
        QCOMPARE(value.toJsonText(), text);
    }
    QByteArray unfinished = QByteArray("[1,2]") + QByteArray(JsonDocument::padding, ' ');
    // Leaves [1,2 without its bracket, which must fail although there is readable room behind it.
    unfinished.resize(4);
    QVERIFY_THROWS_EXCEPTION(JsonError, JsonDocument::parse(unfinished));
}

void TestJsonValue::inPlaceOnlyWithRoomAfterTheEnd_data()
{
    const QByteArray json("[1,2]");
    // More than padding, so a check that counted free bytes on the wrong side of the text would
    // answer true and fail the rows below.
    const qsizetype front = 2 * JsonDocument::padding;
    // Allocated to the byte, the text at the end of the buffer.
    const auto atTheEnd = [&](qsizetype roomAfter) {
        QByteArray text(front + json.size() + roomAfter, ' ');
        text.replace(front, json.size(), json);
        // Removing from the front moves the start of the array instead of the bytes, which turns
        // the leading spaces into free room before the text.
        text.remove(0, front);
        // Drops the trailing spaces from the text but keeps their memory, leaving exactly
        // roomAfter bytes free.
        text.truncate(json.size());
        return text;
    };
    QByteArray reserved = json;
    reserved.reserve(json.size() + JsonDocument::padding);

    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<bool>("inPlace");
    QTest::newRow("room reserved after the end") << reserved << true;
    QTest::newRow("room only before the text") << atTheEnd(0) << false;
    QTest::newRow("room before, too little after") << atTheEnd(JsonDocument::padding - 1) << false;
    QTest::newRow("room before and enough after") << atTheEnd(JsonDocument::padding) << true;
    // Raw data must outlive this function, as the rows hold it.
    static const char rawJson[] = "[1,2]";
    QTest::newRow("raw data") << QByteArray::fromRawData(rawJson, qsizetype(sizeof(rawJson) - 1)) << false;
}

void TestJsonValue::inPlaceOnlyWithRoomAfterTheEnd()
{
    // The fetched array shares the row's buffer, so its free room is as built; a deep copy would
    // lose that layout.
    QFETCH(QByteArray, text);
    QFETCH(bool, inPlace);
    QCOMPARE(JsonDocument::readsInPlace(text), inPlace);
    // The result must be the same whether or not the text was read in place.
    QCOMPARE(JsonDocument::parse(text).toJsonText(), QByteArray("[1,2]"));
}

void TestJsonValue::invalidTextFails()
{
    for (const QByteArray text : {QByteArray(""), QByteArray("{"), QByteArray("nan"), QByteArray("{'a':1}")})
        QVERIFY_THROWS_EXCEPTION(JsonError, JsonDocument::parse(text));
}

QTEST_GUILESS_MAIN(TestJsonValue)
#include "tst_json_value.moc"
