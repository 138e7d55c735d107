#pragma once

#include <QByteArray>
#include <QString>
#include <cstdint>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string_view>

#include <simdjson.h>

// Read-only view over a decoded JSON document. Values share ownership of the document, so a
// value can outlive the reply it came from. Object keys keep the order of the text, and an
// integer is a number written without fraction or exponent (5 is one, 5.0 and 1e2 are not).

class JsonError : public std::runtime_error
{
public:
    explicit JsonError(const QString &message);
    QString message() const { return QString::fromUtf8(what()); }
};

class JsonObject;
class JsonArray;

class JsonValue
{
public:
    enum class Type { Null, Bool, Integer, Real, String, Array, Object };

    Type type() const;
    bool isNull() const { return type() == Type::Null; }
    bool isBool() const { return type() == Type::Bool; }
    bool isInteger() const { return type() == Type::Integer; }
    bool isNumber() const { return type() == Type::Integer || type() == Type::Real; }
    bool isString() const { return type() == Type::String; }
    bool isArray() const { return type() == Type::Array; }
    bool isObject() const { return type() == Type::Object; }

    // Each returns the value when it has that type, else nothing.
    std::optional<bool> toBool() const;
    std::optional<qint64> toInteger() const; // integers that fit in 64 signed bits
    std::optional<double> toDouble() const;  // any number
    std::optional<QString> toString() const;
    std::optional<std::string_view> toStringView() const;
    std::optional<JsonObject> toObject() const;
    std::optional<JsonArray> toArray() const;

    // Compact JSON text of this value.
    QByteArray toJsonText() const;
    static QString typeName(Type type);

private:
    friend class JsonObject;
    friend class JsonArray;
    friend class JsonDocument;
    friend class RecordReader;
    struct Document;
    static Type typeOf(simdjson::dom::element element);
    JsonValue(std::shared_ptr<const Document> document, simdjson::dom::element element)
        : m_document(std::move(document)), m_element(element) {}

    std::shared_ptr<const Document> m_document;
    simdjson::dom::element m_element;
};

class JsonObject
{
public:
    // The value under key, or nothing when the key is absent. A JSON null is returned as a
    // value of type Null; the record readers treat it as absent.
    std::optional<JsonValue> value(std::string_view key) const;
    bool contains(std::string_view key) const { return value(key).has_value(); }
    qsizetype size() const;
    // Compact JSON text of this object, for records to keep: small texts share their storage
    // with others made on this thread (SharedBlocks).
    QByteArray toJsonText() const;

    // Visits the members in text order.
    template <typename F> void forEach(F &&visit) const
    {
        for (auto field : m_object)
            visit(field.key, JsonValue(m_document, field.value));
    }

private:
    friend class JsonValue;
    friend class RecordReader;
    static QByteArray toJsonText(simdjson::dom::object object);
    JsonObject(std::shared_ptr<const JsonValue::Document> document, simdjson::dom::object object)
        : m_document(std::move(document)), m_object(object) {}

    std::shared_ptr<const JsonValue::Document> m_document;
    simdjson::dom::object m_object;
};

class JsonArray
{
public:
    qsizetype size() const;
    template <typename F> void forEach(F &&visit) const
    {
        for (auto element : m_array)
            visit(JsonValue(m_document, element));
    }

private:
    friend class JsonValue;
    friend class RecordReader;
    JsonArray(std::shared_ptr<const JsonValue::Document> document, simdjson::dom::array array)
        : m_document(std::move(document)), m_array(array) {}

    std::shared_ptr<const JsonValue::Document> m_document;
    simdjson::dom::array m_array;
};

class JsonDocument
{
public:
    // Decodes JSON text; throws JsonError when it is not valid JSON. A text with this much
    // spare room after its end (whatever the room holds) is read in place instead of copied.
    static constexpr qsizetype padding = qsizetype(simdjson::SIMDJSON_PADDING);
    static JsonValue parse(const QByteArray &text);
    static JsonValue parse(std::string_view text);
    // Whether parse reads this text where it lies: its allocation holds the padding after its end.
    static bool readsInPlace(const QByteArray &text);

private:
    static JsonValue parse(std::string_view text, bool padded);
};
