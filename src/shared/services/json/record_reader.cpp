#include "shared/services/json/record_reader.h"

#include <charconv>
#include <string>
#include <unordered_map>

RecordReadError::RecordReadError(QString keyPath, QString problem)
    : JsonError(u'"' + keyPath + QStringLiteral("\" ") + problem), m_keyPath(std::move(keyPath)),
      m_problem(std::move(problem))
{
}

RecordReadError RecordReadError::within(const QString &outerKey) const
{
    const bool indexed = m_keyPath.startsWith(u'[');
    return RecordReadError(outerKey + (indexed ? QString() : QStringLiteral(".")) + m_keyPath, m_problem);
}

QString RecordReader::wrongType(const char *expected, const JsonValue &actual)
{
    return QStringLiteral("must be ") + QLatin1String(expected) + QStringLiteral(", not ")
           + JsonValue::typeName(actual.type());
}

std::optional<JsonValue> RecordReader::value(std::string_view key) const
{
    auto found = m_object.value(key);
    if (found && found->isNull())
        return std::nullopt;
    return found;
}

template <typename V, typename F>
std::optional<V> RecordReader::typed(std::string_view key, const char *expected, F &&convert) const
{
    const auto found = value(key);
    if (!found)
        return std::nullopt;
    std::optional<V> converted = convert(*found);
    if (!converted)
        throw RecordReadError(keyName(key), wrongType(expected, *found));
    return converted;
}

namespace {
template <typename V> V required(const std::optional<V> &value, std::string_view key)
{
    if (!value)
        throw RecordReadError(RecordReader::keyName(key), QStringLiteral("is missing"));
    return *value;
}
} // namespace

std::optional<QString> RecordReader::optionalText(std::string_view key) const
{
    return typed<QString>(key, "text", [](const JsonValue &v) { return v.toString(); });
}
QString RecordReader::requiredText(std::string_view key) const { return required(optionalText(key), key); }
QString RecordReader::text(std::string_view key, const QString &fallback) const
{
    return optionalText(key).value_or(fallback);
}

namespace {

struct TextHash
{
    using is_transparent = void;
    size_t operator()(std::string_view text) const noexcept { return std::hash<std::string_view>()(text); }
};

// Short texts seen lately on this thread; dropped whole when it grows past its cap.
QString shared(std::string_view utf8)
{
    constexpr size_t longestShared = 64;
    constexpr size_t cap = 4096;
    if (utf8.size() > longestShared)
        return QString::fromUtf8(utf8.data(), qsizetype(utf8.size()));
    thread_local std::unordered_map<std::string, QString, TextHash, std::equal_to<>> texts;
    if (const auto found = texts.find(utf8); found != texts.end())
        return found->second;
    if (texts.size() >= cap)
        texts.clear();
    return texts.emplace(std::string(utf8), QString::fromUtf8(utf8.data(), qsizetype(utf8.size()))).first->second;
}

} // namespace

QString RecordReader::sharedText(std::string_view key, const QString &fallback) const
{
    const auto found = value(key);
    if (!found)
        return fallback;
    const auto view = found->toStringView();
    if (!view)
        throw RecordReadError(keyName(key), wrongType("text", *found));
    return shared(*view);
}

QString RecordReader::sharedTextForm(const JsonValue &value)
{
    if (const auto view = value.toStringView())
        return shared(*view);
    return textForm(value);
}

std::optional<qint64> RecordReader::optionalInteger(std::string_view key) const
{
    return typed<qint64>(key, "an integer", [](const JsonValue &v) { return v.toInteger(); });
}
qint64 RecordReader::requiredInteger(std::string_view key) const { return required(optionalInteger(key), key); }
qint64 RecordReader::integer(std::string_view key, qint64 fallback) const
{
    return optionalInteger(key).value_or(fallback);
}

std::optional<double> RecordReader::optionalNumber(std::string_view key) const
{
    return typed<double>(key, "a number", [](const JsonValue &v) { return v.toDouble(); });
}

std::optional<bool> RecordReader::optionalBool(std::string_view key) const
{
    return typed<bool>(key, "a boolean", [](const JsonValue &v) { return v.toBool(); });
}
bool RecordReader::requiredBool(std::string_view key) const { return required(optionalBool(key), key); }
bool RecordReader::boolean(std::string_view key, bool fallback) const { return optionalBool(key).value_or(fallback); }

std::optional<DateTime> RecordReader::optionalDateTime(std::string_view key) const
{
    const auto found = value(key);
    if (!found)
        return std::nullopt;
    const auto text = found->toStringView();
    if (!text)
        throw RecordReadError(keyName(key), wrongType("a date-time text", *found));
    const auto parsed = DateTime::parse(*text);
    if (!parsed)
        throw RecordReadError(keyName(key), QStringLiteral("is not a date-time"));
    return parsed;
}
DateTime RecordReader::requiredDateTime(std::string_view key) const { return required(optionalDateTime(key), key); }

std::optional<JsonObject> RecordReader::optionalObject(std::string_view key) const
{
    return typed<JsonObject>(key, "an object", [](const JsonValue &v) { return v.toObject(); });
}
JsonObject RecordReader::requiredObject(std::string_view key) const { return required(optionalObject(key), key); }

std::optional<JsonArray> RecordReader::optionalArray(std::string_view key) const
{
    return typed<JsonArray>(key, "a list", [](const JsonValue &v) { return v.toArray(); });
}

QStringList RecordReader::textList(std::string_view key) const
{
    QStringList texts;
    const auto array = optionalArray(key);
    if (!array)
        return texts;
    texts.reserve(array->size());
    qsizetype index = 0;
    array->forEach([&](const JsonValue &element) {
        auto text = element.toString();
        if (!text)
            throw RecordReadError(keyName(key) + u'[' + QString::number(index) + u']', wrongType("text", element));
        texts.append(std::move(*text));
        ++index;
    });
    return texts;
}

std::optional<QString> RecordReader::firstOptionalText(std::initializer_list<std::string_view> keys) const
{
    for (const auto key : keys) {
        if (value(key))
            return optionalText(key);
    }
    return std::nullopt;
}

void RecordReader::validateOptionalTexts(std::initializer_list<std::string_view> keys) const
{
    for (const auto key : keys)
        optionalText(key);
}

QString RecordReader::textForm(const JsonValue &value)
{
    switch (value.type()) {
    case JsonValue::Type::String: return *value.toString();
    case JsonValue::Type::Integer: {
        if (const auto integer = value.toInteger())
            return QString::number(*integer);
        return QString::fromUtf8(value.toJsonText());
    }
    case JsonValue::Type::Real: {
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

std::optional<qint64> RecordReader::parseInteger(QStringView text)
{
    const QByteArray latin = text.toLatin1();
    const char *begin = latin.constData();
    const char *end = begin + latin.size();
    if (begin != end && *begin == '+') {
        ++begin;
        if (begin == end || *begin == '-')
            return std::nullopt;
    }
    if (begin == end)
        return std::nullopt;
    qint64 value = 0;
    const auto [stop, error] = std::from_chars(begin, end, value);
    if (error != std::errc() || stop != end)
        return std::nullopt;
    return value;
}
