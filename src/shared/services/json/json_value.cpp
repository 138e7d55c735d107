#include "shared/services/json/json_value.h"

struct JsonValue::Document
{
    simdjson::dom::parser parser;
    simdjson::dom::element root;
};

JsonError::JsonError(const QString &message) : std::runtime_error(message.toStdString()) {}

JsonValue::Type JsonValue::type() const
{
    switch (m_element.type()) {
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

QByteArray JsonValue::toJsonText() const
{
    const std::string text = simdjson::minify(m_element);
    return QByteArray(text.data(), static_cast<qsizetype>(text.size()));
}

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

qsizetype JsonArray::size() const { return static_cast<qsizetype>(m_array.size()); }

JsonValue JsonDocument::parse(std::string_view text)
{
    auto document = std::make_shared<JsonValue::Document>();
    const auto error = document->parser.parse(text.data(), text.size()).get(document->root);
    if (error != simdjson::SUCCESS)
        throw JsonError(QStringLiteral("Invalid JSON: ") + QString::fromUtf8(simdjson::error_message(error)));
    const simdjson::dom::element root = document->root;
    return JsonValue(std::move(document), root);
}

JsonValue JsonDocument::parse(const QByteArray &text)
{
    return parse(std::string_view(text.constData(), static_cast<size_t>(text.size())));
}
