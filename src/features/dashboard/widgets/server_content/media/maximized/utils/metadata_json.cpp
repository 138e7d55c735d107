#include "features/dashboard/widgets/server_content/media/maximized/utils/metadata_json.h"

#include <array>
#include <charconv>
#include <cmath>
#include <cstdlib>

namespace metadata_json {

namespace {

using Kind = Run::Kind;

QString indentOf(int depth)
{
    return QString(2 * depth, u' ');
}

// Escapes what JSON requires and nothing else.
void appendEscaped(QByteArray &out, std::string_view text)
{
    static constexpr char hex[] = "0123456789abcdef";
    out.append('"');
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        switch (c) {
        case '"': out.append("\\\""); break;
        case '\\': out.append("\\\\"); break;
        case '\b': out.append("\\b"); break;
        case '\t': out.append("\\t"); break;
        case '\n': out.append("\\n"); break;
        case '\f': out.append("\\f"); break;
        case '\r': out.append("\\r"); break;
        default:
            if (byte < 0x20) {
                out.append("\\u00");
                out.append(hex[byte >> 4]);
                out.append(hex[byte & 0xF]);
            } else {
                out.append(c);
            }
        }
    }
    out.append('"');
}

void exportValue(QByteArray &out, const JsonValue &value, int depth);

void exportObject(QByteArray &out, const JsonObject &object, int depth)
{
    if (object.size() == 0) {
        out.append("{}");
        return;
    }
    const QByteArray inner(2 * (depth + 1), ' ');
    out.append("{\n");
    qsizetype left = object.size();
    object.forEach([&](std::string_view key, const JsonValue &member) {
        out.append(inner);
        appendEscaped(out, key);
        out.append(": ");
        exportValue(out, member, depth + 1);
        out.append(--left > 0 ? ",\n" : "\n");
    });
    out.append(QByteArray(2 * depth, ' '));
    out.append('}');
}

void exportArray(QByteArray &out, const JsonArray &array, int depth)
{
    if (array.size() == 0) {
        out.append("[]");
        return;
    }
    const QByteArray inner(2 * (depth + 1), ' ');
    out.append("[\n");
    qsizetype left = array.size();
    array.forEach([&](const JsonValue &element) {
        out.append(inner);
        exportValue(out, element, depth + 1);
        out.append(--left > 0 ? ",\n" : "\n");
    });
    out.append(QByteArray(2 * depth, ' '));
    out.append(']');
}

void exportValue(QByteArray &out, const JsonValue &value, int depth)
{
    switch (value.type()) {
    case JsonValue::Type::Null: out.append("null"); break;
    case JsonValue::Type::Bool: out.append(*value.toBool() ? "true" : "false"); break;
    case JsonValue::Type::Integer:
    case JsonValue::Type::Real: out.append(numberText(value).toLatin1()); break;
    case JsonValue::Type::String: appendEscaped(out, *value.toStringView()); break;
    case JsonValue::Type::Array: exportArray(out, *value.toArray(), depth); break;
    case JsonValue::Type::Object: exportObject(out, *value.toObject(), depth); break;
    }
}

void spansOfObject(QList<Run> &runs, const JsonObject &object, int depth);
void spansOfArray(QList<Run> &runs, const JsonArray &array, int depth);

void spansOf(QList<Run> &runs, const JsonValue &value, int depth)
{
    switch (value.type()) {
    case JsonValue::Type::Null: runs.append({Kind::Null, QStringLiteral("null")}); break;
    case JsonValue::Type::Bool: runs.append({Kind::Boolean, *value.toBool() ? QStringLiteral("true") : QStringLiteral("false")}); break;
    case JsonValue::Type::Integer:
    case JsonValue::Type::Real: runs.append({Kind::Number, numberText(value)}); break;
    case JsonValue::Type::String: runs.append({Kind::String, u'"' + *value.toString() + u'"'}); break;
    case JsonValue::Type::Array: spansOfArray(runs, *value.toArray(), depth); break;
    case JsonValue::Type::Object: spansOfObject(runs, *value.toObject(), depth); break;
    }
}

void spansOfObject(QList<Run> &runs, const JsonObject &object, int depth)
{
    if (object.size() == 0) {
        runs.append({Kind::Punctuation, QStringLiteral("{}")});
        return;
    }
    const QString indent = indentOf(depth);
    runs.append({Kind::Punctuation, QStringLiteral("{")});
    runs.append({Kind::Plain, QStringLiteral("\n")});
    qsizetype left = object.size();
    object.forEach([&](std::string_view key, const JsonValue &member) {
        runs.append({Kind::Plain, indent + QStringLiteral("  ")});
        runs.append({Kind::Key, u'"' + QString::fromUtf8(key.data(), qsizetype(key.size())) + u'"'});
        runs.append({Kind::Punctuation, QStringLiteral(": ")});
        spansOf(runs, member, depth + 1);
        if (--left > 0)
            runs.append({Kind::Punctuation, QStringLiteral(",")});
        runs.append({Kind::Plain, QStringLiteral("\n")});
    });
    runs.append({Kind::Punctuation, indent + u'}'});
}

void spansOfArray(QList<Run> &runs, const JsonArray &array, int depth)
{
    if (array.size() == 0) {
        runs.append({Kind::Punctuation, QStringLiteral("[]")});
        return;
    }
    bool short_ = array.size() <= 4;
    if (short_) {
        array.forEach([&](const JsonValue &element) { short_ = short_ && (element.isNumber() || element.isBool()); });
    }
    if (short_) {
        runs.append({Kind::Punctuation, QStringLiteral("[ ")});
        bool first = true;
        array.forEach([&](const JsonValue &element) {
            if (!first)
                runs.append({Kind::Punctuation, QStringLiteral(", ")});
            first = false;
            spansOf(runs, element, depth);
        });
        runs.append({Kind::Punctuation, QStringLiteral(" ]")});
        return;
    }
    const QString indent = indentOf(depth);
    runs.append({Kind::Punctuation, QStringLiteral("[")});
    runs.append({Kind::Plain, QStringLiteral("\n")});
    qsizetype left = array.size();
    array.forEach([&](const JsonValue &element) {
        runs.append({Kind::Plain, indent + QStringLiteral("  ")});
        spansOf(runs, element, depth + 1);
        if (--left > 0)
            runs.append({Kind::Punctuation, QStringLiteral(",")});
        runs.append({Kind::Plain, QStringLiteral("\n")});
    });
    runs.append({Kind::Punctuation, indent + u']'});
}

} // namespace

QString realText(double value)
{
    if (!std::isfinite(value))
        return QStringLiteral("null");
    if (value == 0)
        return std::signbit(value) ? QStringLiteral("-0.0") : QStringLiteral("0.0");
    // The shortest digits that read back, as d.ddde±x.
    std::array<char, 64> buffer{};
    const auto result = std::to_chars(buffer.data(), buffer.data() + buffer.size(), value, std::chars_format::scientific);
    const std::string_view scientific(buffer.data(), size_t(result.ptr - buffer.data()));
    const size_t e = scientific.find('e');
    const bool negative = scientific.front() == '-';
    std::string digits;
    for (const char c : scientific.substr(negative ? 1 : 0, e - (negative ? 1 : 0))) {
        if (c != '.')
            digits.push_back(c);
    }
    const int exponent = std::atoi(std::string(scientific.substr(e + 1)).c_str());
    // n: the position of the decimal point after the first digit's place.
    const int k = int(digits.size());
    const int n = exponent + 1;
    std::string out = negative ? "-" : "";
    if (k <= n && n <= 21) {
        out += digits + std::string(size_t(n - k), '0') + ".0";
    } else if (0 < n && n <= 21) {
        out += digits.substr(0, size_t(n)) + '.' + digits.substr(size_t(n));
    } else if (-6 < n && n <= 0) {
        out += "0." + std::string(size_t(-n), '0') + digits;
    } else {
        out += digits.substr(0, 1);
        if (k > 1)
            out += '.' + digits.substr(1);
        out += 'e';
        out += exponent >= 0 ? '+' : '-';
        out += std::to_string(std::abs(exponent));
    }
    return QString::fromLatin1(out.data(), qsizetype(out.size()));
}

QString numberText(const JsonValue &value)
{
    if (value.type() == JsonValue::Type::Integer) {
        // Exactly as written, beyond what a double holds.
        const QByteArray text = value.toJsonText();
        return QString::fromLatin1(text);
    }
    return realText(value.toDouble().value_or(0));
}

QByteArray exportText(const std::optional<JsonObject> &metadata)
{
    QByteArray out;
    if (!metadata) {
        out = "{}";
        return out;
    }
    exportObject(out, *metadata, 0);
    return out;
}

QList<Run> buildJsonSpans(const JsonValue &value, int depth)
{
    QList<Run> runs;
    spansOf(runs, value, depth);
    return runs;
}

QList<Run> buildJsonSpans(const std::optional<JsonObject> &metadata)
{
    QList<Run> runs;
    if (!metadata)
        runs.append({Kind::Punctuation, QStringLiteral("{}")});
    else
        spansOfObject(runs, *metadata, 0);
    return runs;
}

QList<QList<Run>> splitLines(const QList<Run> &runs)
{
    QList<QList<Run>> lines(1);
    for (const Run &run : runs) {
        if (run.kind == Kind::Plain && run.text == u"\n")
            lines.append(QList<Run>());
        else
            lines.last().append(run);
    }
    return lines;
}

} // namespace metadata_json
