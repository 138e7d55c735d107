#include "shared/services/json/json_value.h"

#include <array>
#include <charconv>
#include <string>

namespace {

// Parsers are costly to set up for large texts (their buffers are sized to the text and fresh
// pages fault in on first touch), so each thread keeps the parser of its last document once
// that document is gone and lends it to the next one. Parsers grown past the cap are dropped.
constexpr size_t reusedParserCapacityCap = 16 * 1024 * 1024;

// Set once the thread's idle parser is gone, for documents that outlive it (statics freed at exit).
thread_local bool idleParserClosed = false;

struct IdleParser
{
    std::unique_ptr<simdjson::dom::parser> parser;
    ~IdleParser() { idleParserClosed = true; }
};

thread_local IdleParser idleParser;

std::unique_ptr<simdjson::dom::parser> borrowParser()
{
    if (!idleParserClosed && idleParser.parser)
        return std::move(idleParser.parser);
    return std::make_unique<simdjson::dom::parser>();
}

void returnParser(std::unique_ptr<simdjson::dom::parser> parser)
{
    if (!idleParserClosed && !idleParser.parser && parser->capacity() <= reusedParserCapacityCap)
        idleParser.parser = std::move(parser);
}

} // namespace

struct JsonValue::Document
{
    std::unique_ptr<simdjson::dom::parser> parser = borrowParser();
    simdjson::dom::element root;

    Document() = default;
    Document(const Document &) = delete;
    Document &operator=(const Document &) = delete;
    ~Document() { returnParser(std::move(parser)); }
};

JsonError::JsonError(const QString &message) : std::runtime_error(message.toStdString()) {}

JsonValue::Type JsonValue::type() const { return typeOf(m_element); }

JsonValue::Type JsonValue::typeOf(simdjson::dom::element element)
{
    switch (element.type()) {
    case simdjson::dom::element_type::NULL_VALUE: return Type::Null;
    case simdjson::dom::element_type::BOOL: return Type::Bool;
    case simdjson::dom::element_type::INT64:
    case simdjson::dom::element_type::UINT64: return Type::Integer;
    case simdjson::dom::element_type::DOUBLE: return Type::Real;
    case simdjson::dom::element_type::STRING: return Type::String;
    case simdjson::dom::element_type::ARRAY: return Type::Array;
    case simdjson::dom::element_type::OBJECT: return Type::Object;
    }
    return Type::Null;
}

std::optional<bool> JsonValue::toBool() const
{
    bool value = false;
    if (m_element.get_bool().get(value) != simdjson::SUCCESS)
        return std::nullopt;
    return value;
}

std::optional<qint64> JsonValue::toInteger() const
{
    int64_t value = 0;
    if (m_element.get_int64().get(value) != simdjson::SUCCESS)
        return std::nullopt;
    return value;
}

std::optional<double> JsonValue::toDouble() const
{
    if (!isNumber())
        return std::nullopt;
    double value = 0;
    if (m_element.get_double().get(value) == simdjson::SUCCESS)
        return value;
    int64_t integer = 0;
    if (m_element.get_int64().get(integer) == simdjson::SUCCESS)
        return static_cast<double>(integer);
    uint64_t unsignedInteger = 0;
    if (m_element.get_uint64().get(unsignedInteger) == simdjson::SUCCESS)
        return static_cast<double>(unsignedInteger);
    return std::nullopt;
}

std::optional<std::string_view> JsonValue::toStringView() const
{
    std::string_view value;
    if (m_element.get_string().get(value) != simdjson::SUCCESS)
        return std::nullopt;
    return value;
}

std::optional<QString> JsonValue::toString() const
{
    const auto view = toStringView();
    if (!view)
        return std::nullopt;
    return QString::fromUtf8(view->data(), static_cast<qsizetype>(view->size()));
}

std::optional<JsonObject> JsonValue::toObject() const
{
    simdjson::dom::object object;
    if (m_element.get_object().get(object) != simdjson::SUCCESS)
        return std::nullopt;
    return JsonObject(m_document, object);
}

std::optional<JsonArray> JsonValue::toArray() const
{
    simdjson::dom::array array;
    if (m_element.get_array().get(array) != simdjson::SUCCESS)
        return std::nullopt;
    return JsonArray(m_document, array);
}

namespace {

// Bytes written as they are inside a JSON text.
constexpr auto plainBytes = [] {
    std::array<bool, 256> plain{};
    for (int c = 0x20; c < 256; ++c)
        plain[size_t(c)] = c != '"' && c != '\\';
    return plain;
}();

void appendEscaped(std::string &out, std::string_view text)
{
    static const char hex[] = "0123456789abcdef";
    out += '"';
    size_t plainFrom = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        const auto c = static_cast<unsigned char>(text[i]);
        if (plainBytes[c])
            continue;
        out.append(text.data() + plainFrom, i - plainFrom);
        plainFrom = i + 1;
        switch (c) {
        case '"': out += "\\\""; break;
        case '\\': out += "\\\\"; break;
        case '\n': out += "\\n"; break;
        case '\r': out += "\\r"; break;
        case '\t': out += "\\t"; break;
        case '\b': out += "\\b"; break;
        case '\f': out += "\\f"; break;
        default:
            out += "\\u00";
            out += hex[c >> 4];
            out += hex[c & 0xF];
        }
    }
    out.append(text.data() + plainFrom, text.size() - plainFrom);
    out += '"';
}

template <typename Number> void appendNumber(std::string &out, Number value)
{
    char buffer[32];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    out.append(buffer, size_t(result.ptr - buffer));
}

void appendJson(std::string &out, simdjson::dom::object object);

// Compact JSON text; a real keeps a fraction or exponent so it reads back as a real.
void appendJson(std::string &out, simdjson::dom::element element)
{
    switch (element.type()) {
    case simdjson::dom::element_type::NULL_VALUE: out += "null"; break;
    case simdjson::dom::element_type::BOOL: out += element.get_bool().value_unsafe() ? "true" : "false"; break;
    case simdjson::dom::element_type::INT64: appendNumber(out, element.get_int64().value_unsafe()); break;
    case simdjson::dom::element_type::UINT64: appendNumber(out, element.get_uint64().value_unsafe()); break;
    case simdjson::dom::element_type::DOUBLE: {
        const size_t start = out.size();
        appendNumber(out, element.get_double().value_unsafe());
        if (out.find_first_of(".e", start) == std::string::npos)
            out += ".0";
        break;
    }
    case simdjson::dom::element_type::STRING: appendEscaped(out, element.get_string().value_unsafe()); break;
    case simdjson::dom::element_type::ARRAY: {
        out += '[';
        bool first = true;
        const simdjson::dom::array array = element.get_array().value_unsafe();
        for (const auto item : array) {
            if (!first)
                out += ',';
            first = false;
            appendJson(out, item);
        }
        out += ']';
        break;
    }
    case simdjson::dom::element_type::OBJECT: appendJson(out, element.get_object().value_unsafe()); break;
    }
}

void appendJson(std::string &out, simdjson::dom::object object)
{
    out += '{';
    bool first = true;
    for (const auto field : object) {
        if (!first)
            out += ',';
        first = false;
        appendEscaped(out, field.key);
        out += ':';
        appendJson(out, field.value);
    }
    out += '}';
}

// Written into a buffer that each thread keeps, so the text costs one allocation of its own size.
template <typename Value> QByteArray compactText(Value value)
{
    thread_local std::string buffer;
    buffer.clear();
    appendJson(buffer, value);
    QByteArray text(buffer.data(), qsizetype(buffer.size()));
    if (buffer.capacity() > 1024 * 1024)
        std::string().swap(buffer);
    return text;
}

} // namespace

QByteArray JsonValue::toJsonText() const { return compactText(m_element); }

QString JsonValue::typeName(Type type)
{
    switch (type) {
    case Type::Null: return QStringLiteral("null");
    case Type::Bool: return QStringLiteral("bool");
    case Type::Integer: return QStringLiteral("integer");
    case Type::Real: return QStringLiteral("number");
    case Type::String: return QStringLiteral("string");
    case Type::Array: return QStringLiteral("array");
    case Type::Object: return QStringLiteral("object");
    }
    return {};
}

std::optional<JsonValue> JsonObject::value(std::string_view key) const
{
    simdjson::dom::element element;
    if (m_object.at_key(key).get(element) != simdjson::SUCCESS)
        return std::nullopt;
    return JsonValue(m_document, element);
}

qsizetype JsonObject::size() const { return static_cast<qsizetype>(m_object.size()); }

QByteArray JsonObject::toJsonText() const { return compactText(m_object); }

qsizetype JsonArray::size() const { return static_cast<qsizetype>(m_array.size()); }

JsonValue JsonDocument::parse(std::string_view text)
{
    auto document = std::make_shared<JsonValue::Document>();
    const auto error = document->parser->parse(text.data(), text.size()).get(document->root);
    if (error != simdjson::SUCCESS)
        throw JsonError(QStringLiteral("Invalid JSON: ") + QString::fromUtf8(simdjson::error_message(error)));
    const simdjson::dom::element root = document->root;
    return JsonValue(std::move(document), root);
}

JsonValue JsonDocument::parse(const QByteArray &text)
{
    return parse(std::string_view(text.constData(), static_cast<size_t>(text.size())));
}
