/*
 * Checks that RecordReader finds members of a JSON object by key whatever the order of the reads,
 * with the first of several equal keys winning. Answers are turned into text, with "-" for null or
 * absent, and compared with fixed lists or with a plain search through the object. One reader
 * serves a whole row or round, so a read that disturbs later ones is noticed.
 */
#include <QRandomGenerator>
#include <QTest>

#include "shared/services/json/record_reader.h"

#include <type_traits>

namespace {

// What a read of key must give: the first member with that key, as its text form, or "-"
// when that member is null or there is none.
QString expectedRead(const JsonObject &object, std::string_view key)
{
    // Set once and then left alone, even when the first match is null: for {"a":null,"a":1} it
    // holds "-" and the later 1 is ignored.
    std::optional<QString> first;
    object.forEach([&](std::string_view name, const JsonValue &value) {
        if (!first && name == key)
            first = value.isNull() ? QStringLiteral("-") : RecordReader::textForm(value);
    });
    return first.value_or(QStringLiteral("-"));
}

QString readKey(const RecordReader &reader, std::string_view key)
{
    const auto value = reader.value(key);
    return value ? RecordReader::textForm(*value) : QStringLiteral("-");
}

// A reader holds a reference into the object it reads, so it takes only an object that lives on.
static_assert(std::is_constructible_v<RecordReader, const JsonObject &>);
// A temporary would be gone after the constructor call and leave the reference dangling.
static_assert(!std::is_constructible_v<RecordReader, JsonObject>);
// A const temporary needs its own check, as it could still bind to a const reference if only the
// non-const rvalue were refused.
static_assert(!std::is_constructible_v<RecordReader, const JsonObject>);

} // namespace

class TestRecordReader : public QObject
{
    Q_OBJECT
private slots:
    void lookupsInAnyOrder_data();
    void lookupsInAnyOrder();
    void largeObjectsInShuffledOrder();
};

void TestRecordReader::lookupsInAnyOrder_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<QStringList>("keys");
    QTest::addColumn<QStringList>("values");
    const QByteArray abc = R"({"a":1,"b":2,"c":3})";
    QTest::newRow("text order") << abc << QStringList{"a", "b", "c"} << QStringList{"1", "2", "3"};
    QTest::newRow("reverse order") << abc << QStringList{"c", "b", "a"} << QStringList{"3", "2", "1"};
    QTest::newRow("absent between") << abc << QStringList{"a", "x", "b", "y", "c", "z"}
                                    << QStringList{"1", "-", "2", "-", "3", "-"};
    QTest::newRow("read twice") << abc << QStringList{"b", "b", "a", "a", "c", "b"} << QStringList{"2", "2", "1", "1", "3", "2"};
    const QByteArray twice = R"({"a":1,"b":2,"a":3,"c":4})";
    // The third read stands at the second "a" in text order, yet must give 1 from the first one,
    // not 3.
    QTest::newRow("equal keys in order") << twice << QStringList{"a", "b", "a", "c"} << QStringList{"1", "2", "1", "4"};
    QTest::newRow("equal keys, later one passed first") << twice << QStringList{"b", "c", "a"} << QStringList{"2", "4", "1"};
    // After "b" the next member is the later "a" with 3; the reader must still go back to the
    // earlier one.
    QTest::newRow("equal keys after a skip") << twice << QStringList{"b", "a", "c"} << QStringList{"2", "1", "4"};
    QTest::newRow("null first wins") << QByteArray(R"({"a":null,"a":1,"b":2})") << QStringList{"b", "a", "a"}
                                     << QStringList{"2", "-", "-"};
    QTest::newRow("null later loses") << QByteArray(R"({"a":1,"a":null})") << QStringList{"a", "a"} << QStringList{"1", "1"};
    // Each key is a near miss of another, by a letter or a trailing space, so only a comparison of
    // the whole key passes.
    QTest::newRow("empty and similar keys") << QByteArray(R"({"":0,"ab":1,"aab":2,"ab ":3})") << QStringList{"aab", "", "ab", "ab "}
                                            << QStringList{"2", "0", "1", "3"};
    QTest::newRow("empty object") << QByteArray("{}") << QStringList{"a", ""} << QStringList{"-", "-"};
}

void TestRecordReader::lookupsInAnyOrder()
{
    QFETCH(QByteArray, text);
    QFETCH(QStringList, keys);
    QFETCH(QStringList, values);
    // A named object, since the reader refers into it for the rest of the function.
    const JsonObject object = *JsonDocument::parse(text).toObject();
    const RecordReader reader(object);
    QStringList results;
    for (const QString &key : keys)
        results << readKey(reader, key.toStdString());
    QCOMPARE(results, values);
}

// Many keys, some repeated, read mostly in text order with random reads (absent keys and
// repeats among them) mixed in, against the plain first-match search.
void TestRecordReader::largeObjectsInShuffledOrder()
{
    QRandomGenerator random(7);
    for (int round = 0; round < 200; ++round) {
        const int size = 1 + int(random.bounded(90));
        QByteArray text = "{";
        std::vector<std::string> names;
        for (int i = 0; i < size; ++i) {
            // Drawing from only size + 5 numbers makes repeated keys likely and leaves some
            // numbers unused.
            names.push_back("k" + std::to_string(random.bounded(size + 5)));
            // Each value is the member's index, so a wrong choice among equal keys shows. Members
            // 3, 14, 25 and so on are null.
            text += (i ? ",\"" : "\"") + QByteArray::fromStdString(names.back()) + "\":" + (i % 11 == 3 ? "null" : QByteArray::number(i));
        }
        text += '}';
        const JsonObject object = *JsonDocument::parse(text).toObject();
        const RecordReader reader(object);
        size_t next = 0;
        // Twice as many lookups as members: with three in four in text order, that usually reaches
        // the end of the object and goes on with random reads.
        for (int lookup = 0; lookup < size * 2; ++lookup) {
            const bool inOrder = next < names.size() && random.bounded(4) != 0;
            // The range is wider than the one the names came from, so the top three numbers are
            // sure to be absent.
            const std::string key = inOrder ? names[next++] : "k" + std::to_string(random.bounded(size + 8));
            QCOMPARE(readKey(reader, key), expectedRead(object, key));
        }
    }
}

QTEST_GUILESS_MAIN(TestRecordReader)
#include "tst_record_reader.moc"
