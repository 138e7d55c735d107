#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <initializer_list>
#include <optional>
#include <string_view>

#include "shared/services/json/json_value.h"
#include "shared/services/json/byte_words.h"
#include "shared/utils/date_time.h"

// A record that could not be read: the path of the offending key ("data[2].creation_date")
// and what was wrong with it. The first failure ends the whole read.
class RecordReadError : public JsonError
{
public:
    RecordReadError(QString keyPath, QString problem);
    const QString &keyPath() const { return m_keyPath; }
    const QString &problem() const { return m_problem; }
    // The same failure seen from the record that holds this one under outerKey.
    RecordReadError within(const QString &outerKey) const;

private:
    QString m_keyPath;
    QString m_problem;
};

// Reads the keys of one JSON object by the record rules. A key holding null counts as absent.
//   required: present with the named type, else the read fails;
//   optional: absent gives nothing; present must have the named type;
//   defaulted: absent gives the fallback; present must have the named type;
//   validated: read like optional or required and dropped (call and ignore the result).
// An integer is a number written without fraction or exponent; "number" is any number.
// Every record's static fromJson(const JsonObject &) reads through one of these. A reader is a
// short-lived view: the object it reads must outlive it. Typed reads copy nothing but the
// result.
class RecordReader
{
public:
    explicit RecordReader(const JsonObject &object) : RecordReader(object.m_document, object.m_object) {}
    // The reader keeps a reference to the object's hold on its document, which a temporary
    // object would take with it.
    explicit RecordReader(const JsonObject &&object) = delete;
    // A copy starts its reads from the object's first key.
    RecordReader(const RecordReader &other) : RecordReader(other.m_document, other.m_object) {}
    RecordReader &operator=(const RecordReader &) = delete;

    // The value under key, or nothing when it is absent or null.
    std::optional<JsonValue> value(std::string_view key) const;
    // The type of the value under key; Null when it is absent.
    [[gnu::always_inline]] JsonValue::Type type(std::string_view key) const
    {
        const simdjson::dom::element *found = lookUp(key);
        return found ? JsonValue::typeOf(*found) : JsonValue::Type::Null;
    }
    // The object under key read by the same rules: absent gives nothing; present must be an object.
    [[gnu::always_inline]] std::optional<RecordReader> objectReader(std::string_view key) const
    {
        const simdjson::dom::element *found = lookUp(key);
        if (!found)
            return std::nullopt;
        simdjson::dom::object object;
        if (found->get_object().get(object) != simdjson::SUCCESS)
            failType(key, "an object", *found);
        return RecordReader(m_document, object);
    }
    // Compact JSON text of the object read, as JsonObject::toJsonText gives it.
    QByteArray toJsonText() const { return JsonObject::toJsonText(m_object); }

    QString requiredText(std::string_view key) const;
    std::optional<QString> optionalText(std::string_view key) const;
    QString text(std::string_view key, const QString &fallback) const;
    // An optional text as UTF-8 inside the document (for TextBatch); valid while the document is.
    [[gnu::always_inline]] std::optional<std::string_view> optionalTextView(std::string_view key) const
    {
        const simdjson::dom::element *found = lookUp(key);
        if (!found)
            return std::nullopt;
        std::string_view text;
        if (found->get_string().get(text) != simdjson::SUCCESS)
            failType(key, "text", *found);
        return text;
    }

    // For texts that many records repeat (user ids, content types): equal texts read on one
    // thread share one string instead of each holding a copy.
    [[gnu::always_inline]] QString sharedText(std::string_view key, const QString &fallback) const
    {
        const auto text = optionalTextView(key);
        return text ? sharedFrom(*text) : fallback;
    }

    qint64 requiredInteger(std::string_view key) const;
    std::optional<qint64> optionalInteger(std::string_view key) const;
    qint64 integer(std::string_view key, qint64 fallback) const;
    // Lenient: an integer as it is; any other present value's text form parsed as an integer;
    // 0 when absent or unparsable.
    [[gnu::always_inline]] qint64 integerOrParsed(std::string_view key) const
    {
        const simdjson::dom::element *found = lookUp(key);
        if (!found)
            return 0;
        int64_t value = 0;
        if (found->get_int64().get(value) == simdjson::SUCCESS)
            return value;
        return parsedInteger(*found);
    }

    std::optional<double> optionalNumber(std::string_view key) const;

    bool requiredBool(std::string_view key) const;
    std::optional<bool> optionalBool(std::string_view key) const;
    bool boolean(std::string_view key, bool fallback) const;

    DateTime requiredDateTime(std::string_view key) const;
    [[gnu::always_inline]] std::optional<DateTime> optionalDateTime(std::string_view key) const
    {
        const simdjson::dom::element *found = lookUp(key);
        if (!found)
            return std::nullopt;
        return dateTimeFrom(key, *found);
    }

    JsonObject requiredObject(std::string_view key) const;
    std::optional<JsonObject> optionalObject(std::string_view key) const;
    std::optional<JsonArray> optionalArray(std::string_view key) const;

    // A list of texts: absent gives an empty list; present must be an array of texts.
    QStringList textList(std::string_view key) const;
    // A list of any values in their text form, shared like sharedText: absent gives an empty
    // list; present must be an array.
    QStringList sharedTextForms(std::string_view key) const;

    // The first of the keys that is present, read as an optional text.
    std::optional<QString> firstOptionalText(std::initializer_list<std::string_view> keys) const;

    // Reads each key as an optional text and drops it.
    void validateOptionalTexts(std::initializer_list<std::string_view> keys) const;

    template <typename T> T requiredRecord(std::string_view key) const
    {
        return nested<T>(key, requiredObject(key));
    }
    template <typename T> std::optional<T> optionalRecord(std::string_view key) const
    {
        const auto object = optionalObject(key);
        if (!object)
            return std::nullopt;
        return nested<T>(key, *object);
    }
    // A list of records: absent gives nothing; present must be an array of objects.
    template <typename T> std::optional<QList<T>> optionalRecordList(std::string_view key) const
    {
        const auto array = listAt(key);
        if (!array)
            return std::nullopt;
        QList<T> records;
        records.reserve(qsizetype(array->size()));
        // One object handle serves every element: each record reads it and lets it go.
        JsonObject element(m_document, {});
        qsizetype index = 0;
        for (const simdjson::dom::element item : *array) {
            if (item.get_object().get(element.m_object) != simdjson::SUCCESS)
                throw RecordReadError(elementName(key, index), wrongType("an object", item));
            records.append(nestedAt<T>(key, index, element));
            ++index;
        }
        return records;
    }
    template <typename T> QList<T> requiredRecordList(std::string_view key) const
    {
        if (!lookUp(key))
            throw RecordReadError(keyName(key), QStringLiteral("is missing"));
        return *optionalRecordList<T>(key);
    }
    template <typename T> QList<T> recordList(std::string_view key) const
    {
        return optionalRecordList<T>(key).value_or(QList<T>());
    }

    // The text form of any JSON value: a text as it is, an integer in decimal, a real with
    // at least one fraction digit ("2048.0"), true/false, null, else compact JSON.
    static QString textForm(const JsonValue &value);
    // A decimal integer with an optional sign that fits in 64 signed bits.
    static std::optional<qint64> parseInteger(QStringView text);
    static QString keyName(std::string_view key) { return QString::fromUtf8(key.data(), qsizetype(key.size())); }
    static QString wrongType(const char *expected, const JsonValue &actual);

private:
    template <typename T> static T nested(std::string_view key, const JsonObject &object)
    {
        try {
            return T::fromJson(object);
        } catch (const RecordReadError &error) {
            throw error.within(keyName(key));
        }
    }
    template <typename T> static T nestedAt(std::string_view key, qsizetype index, const JsonObject &object)
    {
        try {
            return T::fromJson(object);
        } catch (const RecordReadError &error) {
            throw error.within(elementName(key, index));
        }
    }
    static QString elementName(std::string_view key, qsizetype index)
    {
        return keyName(key) + u'[' + QString::number(index) + u']';
    }
    template <typename V, typename F>
    std::optional<V> typed(std::string_view key, const char *expected, F &&convert) const;

    using Document = std::shared_ptr<const JsonValue::Document>;
    RecordReader(const Document &document, simdjson::dom::object object)
        : m_document(document), m_object(object), m_next(object.begin()), m_end(object.end()), m_last(m_next)
    {
    }
    // A key's mark in the set of passed keys: one bit in each of two words, from its length and
    // its first, middle and last byte, in which most keys differ. Two keys collide only when
    // both bits do.
    struct KeyMark
    {
        quint64 low = 0;
        quint64 high = 0;
        void add(KeyMark other)
        {
            low |= other.low;
            high |= other.high;
        }
        bool mayHold(KeyMark key) const { return (low & key.low) && (high & key.high); }
    };
    static KeyMark markOf(std::string_view key)
    {
        const auto *bytes = reinterpret_cast<const unsigned char *>(key.data());
        const size_t size = key.size();
        const quint64 tag = size == 0 ? 0
                                      : quint64(size) << 24 | quint64(bytes[0]) << 16 | quint64(bytes[size / 2]) << 8
                                            | bytes[size - 1];
        const quint64 mixed = tag * 0x9e3779b97f4a7c15ULL;
        return {quint64(1) << (mixed >> 58), quint64(1) << (mixed >> 52 & 63)};
    }

    // The value under key, or nullptr when it is absent or null; valid until the next lookup.
    // Inline where records read their keys, for the usual case in which the key comes next;
    // lookUpAside takes the others.
    [[gnu::always_inline]] const simdjson::dom::element *lookUp(std::string_view key) const
    {
        const KeyMark mark = markOf(key);
        if (!m_passed.mayHold(mark) && m_next != m_end && m_next.key_length() == key.size()
            && sameBytes(m_next.key_c_str(), key.data(), key.size()))
            return takeNext(mark);
        return lookUpAside(key, mark);
    }
    const simdjson::dom::element *lookUpAside(std::string_view key, KeyMark mark) const;
    [[gnu::always_inline]] const simdjson::dom::element *takeNext(KeyMark mark) const
    {
        m_passed.add(mark);
        m_last = m_next;
        m_hasLast = true;
        m_found = m_next.value();
        ++m_next;
        return m_found.is_null() ? nullptr : &m_found;
    }
    // The out-of-line ends of the inline readers.
    [[noreturn]] static void failType(std::string_view key, const char *expected, simdjson::dom::element actual);
    static QString sharedFrom(std::string_view utf8);
    qint64 parsedInteger(simdjson::dom::element element) const;
    static DateTime dateTimeFrom(std::string_view key, simdjson::dom::element element);
    // The list under key; none when absent or null; a value of another type fails the read.
    std::optional<simdjson::dom::array> listAt(std::string_view key) const;
    static QString wrongType(const char *expected, simdjson::dom::element actual);

    const Document &m_document;
    simdjson::dom::object m_object;
    // Records read their keys in the order the service writes them, so a read first tries
    // the key after the last one found. The keys passed so far leave their marks in m_passed:
    // a key that m_passed cannot hold cannot come earlier, so searching on from m_next finds
    // its first occurrence; otherwise the whole object is searched (the first of equal keys wins).
    mutable simdjson::dom::object::iterator m_next;
    simdjson::dom::object::iterator m_end;
    mutable KeyMark m_passed;
    // The field last found in order and its value, for a key read twice in a row.
    mutable simdjson::dom::object::iterator m_last;
    mutable bool m_hasLast = false;
    mutable simdjson::dom::element m_found;
};
