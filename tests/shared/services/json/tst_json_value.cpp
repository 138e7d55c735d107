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
    void invalidTextFails();
};

void TestJsonValue::numberKinds_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<bool>("isInteger");
    QTest::addColumn<double>("asDouble");
    QTest::newRow("plain integer") << QByteArray("5") << true << 5.0;
    QTest::newRow("negative integer") << QByteArray("-12") << true << -12.0;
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
    QVERIFY(object.value("a")->isNull());
    QVERIFY(!object.value("missing"));
    QCOMPARE(*object.value("c")->toString(), QStringLiteral("x"));
}

void TestJsonValue::valuesOutliveTheirDocument()
{
    std::optional<JsonValue> inner;
    {
        const JsonObject object = *JsonDocument::parse(QByteArray(R"({"data":{"t":"é"}})")).toObject();
        inner = object.value("data");
    }
    QCOMPARE(*inner->toObject()->value("t")->toString(), QStringLiteral("é"));
    QCOMPARE(inner->toJsonText(), QByteArray(R"({"t":"é"})"));
}

void TestJsonValue::invalidTextFails()
{
    for (const QByteArray text : {QByteArray(""), QByteArray("{"), QByteArray("nan"), QByteArray("{'a':1}")})
        QVERIFY_THROWS_EXCEPTION(JsonError, JsonDocument::parse(text));
}

QTEST_GUILESS_MAIN(TestJsonValue)
#include "tst_json_value.moc"
