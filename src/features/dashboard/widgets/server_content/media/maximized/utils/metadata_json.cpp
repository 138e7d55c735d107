/*
 * Turns a metadata map into a JSON export and into a styled on-screen view. The export appends to
 * one byte array, with objects and arrays recursing through a common value function. The view
 * walks the tree in a similar way but pushes its pieces into a sink, so the run list and the flat
 * text share one layout and differ just in how they store it. Both paths take numbers from the
 * same function, so a number reads alike in the export and on screen.
 */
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
        // Where char is signed, bytes of multi-byte UTF-8 characters are negative and would pass
        // the control-character test below; the unsigned copy keeps them out of it.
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

// Declared ahead because objects and arrays call it for their members while it calls them for
// nested values.
void exportValue(QByteArray &out, const JsonValue &value, int depth);

void exportObject(QByteArray &out, const JsonObject &object, int depth)
{
    if (object.size() == 0) {
        out.append("{}");
        return;
    }
    const QByteArray inner(2 * (depth + 1), ' ');
    out.append("{\n");
    // The walk passes no index, so this counts down to find the last member. With three members it
    // reads 2, 1, 0 after each decrement, and the last one gets no comma, which JSON forbids
    // there.
    qsizetype left = object.size();
    object.forEach([&](std::string_view key, const JsonValue &member) {
        out.append(inner);
        appendEscaped(out, key);
        out.append(": ");
        exportValue(out, member, depth + 1);
        out.append(--left > 0 ? ",\n" : "\n");
    });
    // The closing brace sits one level left of the members. No line break follows it, since the
    // enclosing object or array writes its own separator.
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
    // The type picks the accessor, which is why the results below are dereferenced without a
    // further test.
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

// Writes the runs into a sink with append(kind, text); QStringView texts stay valid for the call.
template <typename Sink> void spansOfObject(Sink &out, const JsonObject &object, int depth);
template <typename Sink> void spansOfArray(Sink &out, const JsonArray &array, int depth);

// Sends one value to the sink without an indent before it or a break after it; the enclosing
// object or array adds both. Strings go as raw UTF-8, and the sink decodes and quotes them.
template <typename Sink> void spansOf(Sink &out, const JsonValue &value, int depth)
{
    switch (value.type()) {
    case JsonValue::Type::Null: out.append(Kind::Null, u"null"); break;
    case JsonValue::Type::Bool: out.append(Kind::Boolean, *value.toBool() ? QStringView(u"true") : QStringView(u"false")); break;
    case JsonValue::Type::Integer:
    case JsonValue::Type::Real: out.append(Kind::Number, numberText(value)); break;
    case JsonValue::Type::String: {
        const std::string_view text = *value.toStringView();
        out.appendQuoted(Kind::String, text);
        break;
    }
    case JsonValue::Type::Array: spansOfArray(out, *value.toArray(), depth); break;
    case JsonValue::Type::Object: spansOfObject(out, *value.toObject(), depth); break;
    }
}

template <typename Sink> void spansOfObject(Sink &out, const JsonObject &object, int depth)
{
    if (object.size() == 0) {
        out.append(Kind::Punctuation, u"{}");
        return;
    }
    const QString indent = indentOf(depth);
    const QString inner = indentOf(depth + 1);
    out.append(Kind::Punctuation, u"{");
    // A line break must be a Plain run holding nothing else, because the flat sink and splitLines
    // both recognise exactly that. Joined to the brace or the indent it would no longer start a
    // new line.
    out.append(Kind::Plain, u"\n");
    qsizetype left = object.size();
    object.forEach([&](std::string_view key, const JsonValue &member) {
        out.append(Kind::Plain, inner);
        out.appendQuoted(Kind::Key, key);
        out.append(Kind::Punctuation, u": ");
        spansOf(out, member, depth + 1);
        if (--left > 0)
            out.append(Kind::Punctuation, u",");
        out.append(Kind::Plain, u"\n");
    });
    // The indent is part of the brace's run here, whereas members get theirs as a separate Plain
    // run.
    out.append(Kind::Punctuation, indent + u'}');
}

template <typename Sink> void spansOfArray(Sink &out, const JsonArray &array, int depth)
{
    if (array.size() == 0) {
        out.append(Kind::Punctuation, u"[]");
        return;
    }
    // [1, 2, 3, 4] and [true, 0.5] stay on one line; a fifth element, or a single string, null or
    // nested container, opens the array over lines. The size is tested first, so long arrays are
    // not scanned.
    bool oneLine = array.size() <= 4;
    if (oneLine)
        array.forEach([&](const JsonValue &element) { oneLine = oneLine && (element.isNumber() || element.isBool()); });
    if (oneLine) {
        out.append(Kind::Punctuation, u"[ ");
        bool first = true;
        array.forEach([&](const JsonValue &element) {
            if (!first)
                out.append(Kind::Punctuation, u", ");
            first = false;
            // The depth does not matter here, as numbers and booleans print no indent.
            spansOf(out, element, depth);
        });
        out.append(Kind::Punctuation, u" ]");
        return;
    }
    const QString indent = indentOf(depth);
    const QString inner = indentOf(depth + 1);
    out.append(Kind::Punctuation, u"[");
    out.append(Kind::Plain, u"\n");
    qsizetype left = array.size();
    array.forEach([&](const JsonValue &element) {
        out.append(Kind::Plain, inner);
        spansOf(out, element, depth + 1);
        if (--left > 0)
            out.append(Kind::Punctuation, u",");
        out.append(Kind::Plain, u"\n");
    });
    out.append(Kind::Punctuation, indent + u']');
}

// Copies each text into its own run, because the views passed in are valid for the call alone
// while the list outlives it.
struct RunListSink
{
    QList<Run> runs;
    void append(Kind kind, QStringView text) { runs.append({kind, text.toString()}); }
    void appendQuoted(Kind kind, std::string_view text)
    {
        runs.append({kind, u'"' + QString::fromUtf8(text.data(), qsizetype(text.size())) + u'"'});
    }
};

} // namespace

// Takes the shortest round-trip digits from the standard library and places the decimal point
// itself. 1234.5 comes back as 1.2345e+03, giving digits "12345" and exponent 3, so n is 4 and the
// point goes after the fourth digit.
QString realText(double value)
{
    // JSON has no notation for infinity or NaN, so they become null.
    if (!std::isfinite(value))
        return QStringLiteral("null");
    if (value == 0)
        return std::signbit(value) ? QStringLiteral("-0.0") : QStringLiteral("0.0");
    // The shortest digits that read back, as d.ddde±x.
    std::array<char, 64> buffer{};
    // The shortest form of a double needs at most 17 digits plus sign, point and exponent, so 64
    // characters are enough and the error code is not looked at.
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
    // Whole numbers: 30 has digits "3" and n = 2, so one zero is added and ".0" marks it as a
    // real.
    if (k <= n && n <= 21) {
        out += digits + std::string(size_t(n - k), '0') + ".0";
    } else if (0 < n && n <= 21) {
        // The point falls inside the digits, so both parts are non-empty.
        out += digits.substr(0, size_t(n)) + '.' + digits.substr(size_t(n));
    } else if (-6 < n && n <= 0) {
        // Small fractions: 0.001 has n = -2 and gets two zeros after the point. 0.000001 has n =
        // -5 and still lands here; 1e-7 has n = -6 and takes the exponent form.
        out += "0." + std::string(size_t(-n), '0') + digits;
    } else {
        out += digits.substr(0, 1);
        // A single digit gets no point, so 1e-7 does not turn into "1.e-7".
        if (k > 1)
            out += '.' + digits.substr(1);
        out += 'e';
        out += exponent >= 0 ? '+' : '-';
        // Rebuilt from the integer, which drops the zero padding of the library's exponent: "e-07"
        // becomes "e-7".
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
    // A value that yields no double prints as "0.0".
    return realText(value.toDouble().value_or(0));
}

QByteArray exportText(const std::optional<JsonObject> &metadata)
{
    QByteArray out;
    // A missing map exports the same text as an empty one.
    if (!metadata) {
        out = "{}";
        return out;
    }
    exportObject(out, *metadata, 0);
    return out;
}

QList<Run> buildJsonSpans(const JsonValue &value, int depth)
{
    RunListSink sink;
    spansOf(sink, value, depth);
    return sink.runs;
}

QList<Run> buildJsonSpans(const std::optional<JsonObject> &metadata)
{
    RunListSink sink;
    if (!metadata)
        sink.append(Kind::Punctuation, u"{}");
    else
        spansOfObject(sink, *metadata, 0);
    return sink.runs;
}

// The flat form: one text, runs as ranges of it, lines as ranges of runs.
struct FlatSink
{
    // A reference to the caller's result, which must outlive the sink.
    FlatText &flat;
    void append(Kind kind, QStringView text)
    {
        if (kind == Kind::Plain && text == u"\n") {
            // The number of runs so far is the index of the next line's first run. The break gets
            // no run of its own, but it does enter the text, so later run offsets count it.
            flat.lineStarts.append(qsizetype(flat.runs.size()));
            flat.text.append(u'\n');
            return;
        }
        // The start is the text length before appending, so the run must be recorded first.
        flat.runs.append({kind, qsizetype(flat.text.size()), text.size()});
        flat.text.append(text);
    }
    void appendQuoted(Kind kind, std::string_view text)
    {
        const qsizetype start = flat.text.size();
        flat.text.append(u'"');
        flat.text.append(QString::fromUtf8(text.data(), qsizetype(text.size())));
        flat.text.append(u'"');
        // The length is measured after decoding, since the UTF-8 byte count differs from the
        // UTF-16 length for non-ASCII text.
        flat.runs.append({kind, start, flat.text.size() - start});
    }
};

FlatText flatten(const std::optional<JsonObject> &metadata)
{
    FlatText flat;
    flat.lineStarts.append(0);
    FlatSink sink{flat};
    if (!metadata)
        sink.append(Kind::Punctuation, u"{}");
    else
        spansOfObject(sink, *metadata, 0);
    return flat;
}

QList<QList<Run>> splitLines(const QList<Run> &runs)
{
    // Starting with one empty line keeps last() valid, and an empty input gives one empty line.
    QList<QList<Run>> lines(1);
    for (const Run &run : runs) {
        // A line break inside a quoted string does not cut, because its run is of another kind.
        if (run.kind == Kind::Plain && run.text == u"\n")
            lines.append(QList<Run>());
        else
            lines.last().append(run);
    }
    return lines;
}

} // namespace metadata_json
