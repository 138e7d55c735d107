/*
 * Reads the members of one JSON object by key and turns them into typed values, throwing an error
 * that names the key when a value has the wrong type. The typed getters look the key up, convert
 * the element found and treat an absent key or a JSON null as no value; the required forms turn
 * that into an error. Lookups move a cursor through the members, so reading keys in text order is
 * cheapest. Even const getters change that cursor, so one reader must not be used from two threads
 * at once.
 */
#include "shared/services/json/record_reader.h"

#include <charconv>
#include <cstring>
#include <string>
#include <vector>

// The base class is built before the members, so the message is composed before keyPath and
// problem are moved from.
RecordReadError::RecordReadError(QString keyPath, QString problem)
    : JsonError(u'"' + keyPath + QStringLiteral("\" ") + problem), m_keyPath(std::move(keyPath)),
      m_problem(std::move(problem))
{
}

// Builds the path outwards as an error leaves nested records: "name" within "user" becomes
// "user.name", while "[2]" within "items" becomes "items[2]" without a dot. The problem text is
// carried over unchanged.
RecordReadError RecordReadError::within(const QString &outerKey) const
{
    const bool indexed = m_keyPath.startsWith(u'[');
    return RecordReadError(outerKey + (indexed ? QString() : QStringLiteral(".")) + m_keyPath, m_problem);
}

QString RecordReader::wrongType(const char *expected, const JsonValue &actual)
{
    return wrongType(expected, actual.m_element);
}

QString RecordReader::wrongType(const char *expected, simdjson::dom::element actual)
{
    return QStringLiteral("must be ") + QLatin1String(expected) + QStringLiteral(", not ")
           + JsonValue::typeName(JsonValue::typeOf(actual));
}

// Finds a key by the cheapest route that is still right: the last key again, then a scan ahead of
// the cursor, then a search of the whole object. With members a, b, c and the cursor at a, asking
// for c marks a and b as passed and moves the cursor to c; asking for a afterwards takes the full
// search.
const simdjson::dom::element *RecordReader::lookUpAside(std::string_view key, KeyMark mark) const
{
    const bool mayHavePassed = m_passed.mayHold(mark);
    // A repeated key is answered from m_found, and a null found there counts as absent again.
    if (m_hasLast && m_last.key_length() == key.size() && sameBytes(m_last.key_c_str(), key.data(), key.size()))
        return m_found.is_null() ? nullptr : &m_found;
    if (!mayHavePassed) {
        // Not among the keys passed: its first occurrence, if any, lies ahead.
        KeyMark passed = m_passed;
        // Marks are gathered in a local copy and stored only on a hit, so a key that is not there
        // leaves the cursor and the passed keys as they were.
        for (auto field = m_next; field != m_end; ++field) {
            const std::string_view name = field.key();
            if (name.size() == key.size() && sameBytes(name.data(), key.data(), key.size())) {
                m_passed = passed;
                m_next = field;
                return takeNext(mark);
            }
            passed.add(markOf(name));
        }
        return nullptr;
    }
    // An equal key may lie behind: the object's own search finds the first.
    m_hasLast = false;
    // This search overwrites m_found, which would then no longer belong to m_last; that is why
    // m_hasLast is cleared before it.
    if (m_object.at_key(key).get(m_found) != simdjson::SUCCESS || m_found.is_null())
        return nullptr;
    return &m_found;
}

std::optional<JsonValue> RecordReader::value(std::string_view key) const
{
    const simdjson::dom::element *found = lookUp(key);
    if (!found)
        return std::nullopt;
    return JsonValue(m_document, *found);
}

void RecordReader::failType(std::string_view key, const char *expected, simdjson::dom::element actual)
{
    throw RecordReadError(keyName(key), wrongType(expected, actual));
}

// The converter reports a wrong type by returning nothing, which becomes an error here. An empty
// result from this method therefore means only that the lookup found no value.
template <typename V, typename F>
std::optional<V> RecordReader::typed(std::string_view key, const char *expected, F &&convert) const
{
    const simdjson::dom::element *found = lookUp(key);
    if (!found)
        return std::nullopt;
    std::optional<V> converted = convert(*found);
    if (!converted)
        throw RecordReadError(keyName(key), wrongType(expected, *found));
    return converted;
}

namespace {

// A wrong type has already thrown while the optional was being made, so an empty one here means an
// absent key or a null.
template <typename V> V required(std::optional<V> &&value, std::string_view key)
{
    if (!value)
        throw RecordReadError(RecordReader::keyName(key), QStringLiteral("is missing"));
    return std::move(*value);
}

[[gnu::always_inline]] inline std::optional<std::string_view> stringOf(simdjson::dom::element element)
{
    std::string_view text;
    if (element.get_string().get(text) != simdjson::SUCCESS)
        return std::nullopt;
    return text;
}

QString fromUtf8(std::string_view text) { return QString::fromUtf8(text.data(), qsizetype(text.size())); }

std::optional<QString> textOf(simdjson::dom::element element)
{
    const auto text = stringOf(element);
    if (!text)
        return std::nullopt;
    return fromUtf8(*text);
}

// A real such as 5.0 is refused even though its value is whole, and so is an integer beyond 64
// signed bits.
[[gnu::always_inline]] inline std::optional<qint64> integerOf(simdjson::dom::element element)
{
    int64_t value = 0;
    if (element.get_int64().get(value) != simdjson::SUCCESS)
        return std::nullopt;
    return value;
}

} // namespace

std::optional<QString> RecordReader::optionalText(std::string_view key) const
{
    return typed<QString>(key, "text", textOf);
}
QString RecordReader::requiredText(std::string_view key) const { return required(optionalText(key), key); }
QString RecordReader::text(std::string_view key, const QString &fallback) const
{
    return optionalText(key).value_or(fallback);
}

namespace {

// Every byte enters the hash without a byte loop, since the last load may overlap the one before.
// For 20 bytes the loop mixes the words at 0 and 8, and the tail is the word at 12. Texts of 4 to
// 7 bytes use two overlapping halves, and shorter ones their first, middle and last byte. Words
// are loaded in the machine's byte order, so the result suits tables in memory and not stored
// data.
quint64 hashOf(std::string_view text)
{
    const char *data = text.data();
    const size_t size = text.size();
    quint64 hash = quint64(size) * 0x9e3779b97f4a7c15ULL;
    quint64 tail = 0;
    if (size >= 8) {
        for (size_t at = 0; at + 8 < size; at += 8) {
            hash = (hash ^ loadWord<quint64>(data + at)) * 0xff51afd7ed558ccdULL;
            hash ^= hash >> 32;
        }
        tail = loadWord<quint64>(data + size - 8);
    } else if (size >= 4) {
        tail = quint64(loadWord<quint32>(data)) << 32 | loadWord<quint32>(data + size - 4);
    } else if (size > 0) {
        tail = quint64(static_cast<unsigned char>(data[0])) << 16
               | quint64(static_cast<unsigned char>(data[size / 2])) << 8 | static_cast<unsigned char>(data[size - 1]);
    }
    hash = (hash ^ tail) * 0xc4ceb9fe1a85ec53ULL;
    return hash ^ (hash >> 29);
}

// Short texts seen lately on this thread, one per slot of a small table; a new text takes
// over its slot. Longer texts are not shared.
QString shared(std::string_view utf8)
{
    constexpr size_t longestShared = 64;
    constexpr size_t slotCount = 4096;
    struct Slot
    {
        quint64 hash = 0;
        std::string utf8;
        QString text;
    };
    if (utf8.size() > longestShared)
        return fromUtf8(utf8);
    // One table per thread needs no lock; it keeps its texts until they are replaced or the thread
    // ends.
    thread_local std::vector<Slot> table(slotCount);
    const quint64 hash = hashOf(utf8);
    // The mask picks a slot only because slotCount is a power of two.
    Slot &slot = table[hash & (slotCount - 1)];
    // Equal hashes do not prove equal texts, so the bytes decide. The null check tells an unused
    // slot from a stored one: the empty text hashes to 0, just what an unused slot holds.
    if (slot.hash == hash && !slot.text.isNull() && slot.utf8.size() == utf8.size()
        && sameBytes(slot.utf8.data(), utf8.data(), utf8.size()))
        return slot.text;
    slot.hash = hash;
    slot.utf8 = utf8;
    slot.text = fromUtf8(utf8);
    return slot.text;
}

} // namespace

QString RecordReader::sharedFrom(std::string_view utf8) { return shared(utf8); }

// Unlike textList, this accepts elements of other types and writes them as text, so a 5 becomes
// "5" and a null becomes "null". An absent list gives an empty one.
QStringList RecordReader::sharedTextForms(std::string_view key) const
{
    QStringList texts;
    const auto array = listAt(key);
    if (!array)
        return texts;
    texts.reserve(qsizetype(array->size()));
    for (const simdjson::dom::element element : *array) {
        const auto text = stringOf(element);
        texts.append(text ? shared(*text) : textForm(JsonValue(m_document, element)));
    }
    return texts;
}

std::optional<qint64> RecordReader::optionalInteger(std::string_view key) const
{
    return typed<qint64>(key, "an integer", integerOf);
}
qint64 RecordReader::requiredInteger(std::string_view key) const { return required(optionalInteger(key), key); }
// The fallback stands in for an absent or null value only; a value of another type still throws.
qint64 RecordReader::integer(std::string_view key, qint64 fallback) const
{
    return optionalInteger(key).value_or(fallback);
}

// Going through the text form lets 42 and "42" both give 42. Whatever does not parse as a whole
// integer, such as 5.0 or "abc", gives 0 and does not throw.
qint64 RecordReader::parsedInteger(simdjson::dom::element element) const
{
    return parseInteger(textForm(JsonValue(m_document, element))).value_or(0);
}

std::optional<double> RecordReader::optionalNumber(std::string_view key) const
{
    return typed<double>(key, "a number", [&](simdjson::dom::element element) {
        return JsonValue(m_document, element).toDouble();
    });
}

std::optional<bool> RecordReader::optionalBool(std::string_view key) const
{
    return typed<bool>(key, "a boolean", [](simdjson::dom::element element) -> std::optional<bool> {
        bool value = false;
        if (element.get_bool().get(value) != simdjson::SUCCESS)
            return std::nullopt;
        return value;
    });
}
bool RecordReader::requiredBool(std::string_view key) const { return required(optionalBool(key), key); }
bool RecordReader::boolean(std::string_view key, bool fallback) const { return optionalBool(key).value_or(fallback); }

DateTime RecordReader::dateTimeFrom(std::string_view key, simdjson::dom::element element)
{
    std::string_view text;
    // failType throws, so the parse below is reached only with a text.
    if (element.get_string().get(text) != simdjson::SUCCESS)
        failType(key, "a date-time text", element);
    const auto parsed = DateTime::parse(text);
    if (!parsed)
        throw RecordReadError(keyName(key), QStringLiteral("is not a date-time"));
    return *parsed;
}
DateTime RecordReader::requiredDateTime(std::string_view key) const { return required(optionalDateTime(key), key); }

std::optional<JsonObject> RecordReader::optionalObject(std::string_view key) const
{
    return typed<JsonObject>(key, "an object", [&](simdjson::dom::element element) -> std::optional<JsonObject> {
        simdjson::dom::object object;
        if (element.get_object().get(object) != simdjson::SUCCESS)
            return std::nullopt;
        // The object takes a share of the document, so it can outlive this reader.
        return JsonObject(m_document, object);
    });
}
JsonObject RecordReader::requiredObject(std::string_view key) const { return required(optionalObject(key), key); }

std::optional<JsonArray> RecordReader::optionalArray(std::string_view key) const
{
    const auto array = listAt(key);
    if (!array)
        return std::nullopt;
    return JsonArray(m_document, *array);
}

// The bare array does not keep the document alive, so it suits use within a method; optionalArray
// wraps it with the document for callers.
std::optional<simdjson::dom::array> RecordReader::listAt(std::string_view key) const
{
    return typed<simdjson::dom::array>(key, "a list", [](simdjson::dom::element element) -> std::optional<simdjson::dom::array> {
        simdjson::dom::array array;
        if (element.get_array().get(array) != simdjson::SUCCESS)
            return std::nullopt;
        return array;
    });
}

QStringList RecordReader::textList(std::string_view key) const
{
    QStringList texts;
    const auto array = listAt(key);
    if (!array)
        return texts;
    texts.reserve(qsizetype(array->size()));
    qsizetype index = 0;
    for (const simdjson::dom::element element : *array) {
        auto text = textOf(element);
        // One element that is not a string, a null included, fails the whole list; the index is
        // there to name it in the error.
        if (!text)
            throw RecordReadError(elementName(key, index), wrongType("text", element));
        texts.append(std::move(*text));
        ++index;
    }
    return texts;
}

// The first key that holds a value decides. If that value is not text this throws and does not try
// the keys after it.
std::optional<QString> RecordReader::firstOptionalText(std::initializer_list<std::string_view> keys) const
{
    for (const auto key : keys) {
        if (lookUp(key))
            return optionalText(key);
    }
    return std::nullopt;
}

// Checks types without making any QString; absent and null keys pass, and the first wrong one
// throws.
void RecordReader::validateOptionalTexts(std::initializer_list<std::string_view> keys) const
{
    for (const auto key : keys) {
        const simdjson::dom::element *found = lookUp(key);
        if (found && !found->is_string())
            throw RecordReadError(keyName(key), wrongType("text", *found));
    }
}

QString RecordReader::textForm(const JsonValue &value)
{
    switch (value.type()) {
    case JsonValue::Type::String: return *value.toString();
    case JsonValue::Type::Integer: {
        // An integer too large for 64 signed bits gives nothing here and is written from its JSON
        // text instead.
        if (const auto integer = value.toInteger())
            return QString::number(*integer);
        return QString::fromUtf8(value.toJsonText());
    }
    case JsonValue::Type::Real: {
        // The shortest form drops an empty fraction, so 5.0 comes out as "5" and gets its ".0"
        // back, keeping it distinct from an integer. Texts with an exponent, and "nan" or "inf",
        // stay as they are.
        QString text = QString::number(*value.toDouble(), 'g', QLocale::FloatingPointShortest);
        if (!text.contains(u'.') && !text.contains(u'e') && !text.contains(u'n') && !text.contains(u'i'))
            text += QStringLiteral(".0");
        return text;
    }
    case JsonValue::Type::Bool: return *value.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    case JsonValue::Type::Null: return QStringLiteral("null");
    default: return QString::fromUtf8(value.toJsonText());
    }
}

// Accepts a whole decimal integer with an optional sign and nothing around it: "+7" gives 7, while
// "12a", " 5", an empty text and a value out of range give nothing.
std::optional<qint64> RecordReader::parseInteger(QStringView text)
{
    const QByteArray latin = text.toLatin1();
    const char *begin = latin.constData();
    const char *end = begin + latin.size();
    // std::from_chars takes a minus but no plus, so the plus is skipped by hand; without the check
    // after it "+-5" would be read as -5.
    if (begin != end && *begin == '+') {
        ++begin;
        if (begin == end || *begin == '-')
            return std::nullopt;
    }
    if (begin == end)
        return std::nullopt;
    qint64 value = 0;
    const auto [stop, error] = std::from_chars(begin, end, value);
    // A parse that stops early, as "12a" does at the a, is no error to from_chars, so the stop
    // position has to be checked too.
    if (error != std::errc() || stop != end)
        return std::nullopt;
    return value;
}
