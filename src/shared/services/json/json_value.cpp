#include "shared/services/json/json_value.h"

#include "shared/services/json/byte_words.h"
#include "shared/services/json/shared_blocks.h"

#include <QAbstractEventDispatcher>
#include <QThread>
#include <QTimer>

#include <algorithm>
#include <array>
#include <charconv>
#include <cstring>
#include <string>

namespace {

// Parsers are costly to set up for large texts (their buffers are sized to the text and fresh
// pages fault in on first touch), so each thread keeps the parser of its last document once
// that document is gone and lends it to the next one. Parsers grown past the cap are dropped.
constexpr size_t reusedParserCapacityCap = 16 * 1024 * 1024;
// A parser sized for a text above this (its buffers take about 14 times the text) is kept only
// for the documents of one burst: it goes once its thread's event loop has had it idle for a
// while, instead of holding tens of megabytes after one large reply for the life of the thread.
constexpr size_t keptParserCapacity = 256 * 1024;
constexpr int largeParserIdleMs = 1000;

// Set once the thread's idle parser is gone, for documents that outlive it (statics freed at exit).
thread_local bool idleParserClosed = false;

struct IdleParser
{
    std::unique_ptr<simdjson::dom::parser> parser;
    // Counts the returns, so a release set up for one return leaves a later one alone.
    quint64 returns = 0;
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
    if (idleParserClosed || idleParser.parser || parser->capacity() > reusedParserCapacityCap)
        return;
    idleParser.parser = std::move(parser);
    const quint64 returned = ++idleParser.returns;
    // A thread without an event loop keeps it: nothing there would let it go.
    if (idleParser.parser->capacity() <= keptParserCapacity || !QAbstractEventDispatcher::instance(QThread::currentThread()))
        return;
    QTimer::singleShot(largeParserIdleMs, [returned] {
        if (!idleParserClosed && idleParser.returns == returned)
            idleParser.parser.reset();
    });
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

// Compact JSON text into a buffer kept between texts. Each write makes room for its largest
// form first and then stores through a plain pointer.
class JsonTextWriter
{
public:
    explicit JsonTextWriter(std::string &buffer) : m_buffer(buffer)
    {
        if (m_buffer.size() < 256)
            m_buffer.resize(256);
        m_at = m_buffer.data();
        m_end = m_at + m_buffer.size();
    }

    std::string_view written() const { return {m_buffer.data(), size_t(m_at - m_buffer.data())}; }

    void value(simdjson::dom::element element)
    {
        switch (element.type()) {
        case simdjson::dom::element_type::NULL_VALUE: literal("null"); break;
        case simdjson::dom::element_type::BOOL:
            if (element.get_bool().value_unsafe())
                literal("true");
            else
                literal("false");
            break;
        case simdjson::dom::element_type::INT64: number(element.get_int64().value_unsafe()); break;
        case simdjson::dom::element_type::UINT64: number(element.get_uint64().value_unsafe()); break;
        case simdjson::dom::element_type::DOUBLE: {
            // A real keeps a fraction or exponent so it reads back as a real.
            const char *start = m_at;
            number(element.get_double().value_unsafe());
            if (std::find_if(start, static_cast<const char *>(m_at), [](char c) { return c == '.' || c == 'e'; }) == m_at)
                literal(".0");
            break;
        }
        case simdjson::dom::element_type::STRING: text(element.get_string().value_unsafe()); break;
        case simdjson::dom::element_type::ARRAY: {
            put('[');
            bool first = true;
            const simdjson::dom::array array = element.get_array().value_unsafe();
            for (const auto item : array) {
                if (!first)
                    put(',');
                first = false;
                value(item);
            }
            put(']');
            break;
        }
        case simdjson::dom::element_type::OBJECT: object(element.get_object().value_unsafe()); break;
        }
    }

    void object(simdjson::dom::object object)
    {
        put('{');
        bool first = true;
        for (const auto field : object) {
            if (!first)
                put(',');
            first = false;
            text(field.key);
            put(':');
            value(field.value);
        }
        put('}');
    }

private:
    void room(size_t bytes)
    {
        if (size_t(m_end - m_at) >= bytes)
            return;
        const size_t used = size_t(m_at - m_buffer.data());
        m_buffer.resize(std::max(m_buffer.size() * 2, used + bytes));
        m_at = m_buffer.data() + used;
        m_end = m_buffer.data() + m_buffer.size();
    }
    void put(char c)
    {
        room(1);
        *m_at++ = c;
    }
    template <size_t N> void literal(const char (&text)[N])
    {
        room(N - 1);
        std::memcpy(m_at, text, N - 1);
        m_at += N - 1;
    }
    template <typename Number> void number(Number value)
    {
        room(32);
        m_at = std::to_chars(m_at, m_end, value).ptr;
    }
    void text(std::string_view text)
    {
        // Escaped, a byte takes at most six.
        room(text.size() * 6 + 2);
        char *out = m_at;
        *out++ = '"';
        const char *in = text.data();
        const char *const end = in + text.size();
        // Plain runs go eight bytes at a time; the last word of a text of eight or more bytes
        // overlaps the one before, so no tail is left for the byte loop.
        while (end - in >= 8) {
            const quint64 word = loadWord<quint64>(in);
            if (needsEscape(word)) {
                out = escaped(out, *in++);
                continue;
            }
            std::memcpy(out, &word, sizeof word);
            in += 8;
            out += 8;
            if (in != end && end - in < 8) {
                const size_t back = size_t(8 - (end - in));
                const quint64 last = loadWord<quint64>(end - 8);
                if (!needsEscape(last)) {
                    std::memcpy(out - back, &last, sizeof last);
                    out += 8 - back;
                    in = end;
                }
            }
        }
        if (end - in >= 4) {
            const quint64 halves = quint64(loadWord<quint32>(in)) | quint64(loadWord<quint32>(end - 4)) << 32;
            if (!needsEscape(halves)) {
                const size_t size = size_t(end - in);
                std::memcpy(out, in, 4);
                std::memcpy(out + size - 4, end - 4, 4);
                out += size;
                in = end;
            }
        }
        while (in != end)
            out = escaped(out, *in++);
        *out++ = '"';
        m_at = out;
    }

    // Whether any of the eight bytes is a quote, a backslash or a control character.
    static bool needsEscape(quint64 word)
    {
        constexpr quint64 ones = 0x0101010101010101ULL;
        constexpr quint64 highs = 0x8080808080808080ULL;
        const auto hasZero = [](quint64 v) { return (v - ones) & ~v & highs; };
        const quint64 control = (word - ones * 0x20) & ~word & highs;
        return (control | hasZero(word ^ (ones * '"')) | hasZero(word ^ (ones * '\\'))) != 0;
    }
    static char *escaped(char *out, char byte)
    {
        static const char hex[] = "0123456789abcdef";
        const auto c = static_cast<unsigned char>(byte);
        if (plainBytes[c]) {
            *out++ = byte;
            return out;
        }
        *out++ = '\\';
        switch (c) {
        case '"': *out++ = '"'; break;
        case '\\': *out++ = '\\'; break;
        case '\n': *out++ = 'n'; break;
        case '\r': *out++ = 'r'; break;
        case '\t': *out++ = 't'; break;
        case '\b': *out++ = 'b'; break;
        case '\f': *out++ = 'f'; break;
        default:
            std::memcpy(out, "u00", 3);
            out += 3;
            *out++ = hex[c >> 4];
            *out++ = hex[c & 0xF];
        }
        return out;
    }

    std::string &m_buffer;
    char *m_at;
    char *m_end;
};

void write(JsonTextWriter &writer, simdjson::dom::element element) { writer.value(element); }
void write(JsonTextWriter &writer, simdjson::dom::object object) { writer.object(object); }

// Written into a buffer that each thread keeps, so the text costs no more than its own room.
template <typename Value> std::string_view writeCompact(Value value)
{
    thread_local std::string buffer;
    if (buffer.size() > 1024 * 1024)
        std::string().swap(buffer);
    JsonTextWriter writer(buffer);
    write(writer, value);
    return writer.written();
}

} // namespace

QByteArray JsonValue::toJsonText() const
{
    const std::string_view text = writeCompact(m_element);
    return QByteArray(text.data(), qsizetype(text.size()));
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

QByteArray JsonObject::toJsonText() const { return toJsonText(m_object); }

QByteArray JsonObject::toJsonText(simdjson::dom::object object)
{
    const std::string_view text = writeCompact(object);
    const auto [header, data] = SharedBlocks<char>::take(qsizetype(text.size()) + 1);
    std::memcpy(data, text.data(), text.size());
    data[text.size()] = '\0';
    return QByteArray(QByteArray::DataPointer(header, data, qsizetype(text.size())));
}

qsizetype JsonArray::size() const { return static_cast<qsizetype>(m_array.size()); }

JsonValue JsonDocument::parse(std::string_view text) { return parse(text, false); }

JsonValue JsonDocument::parse(const QByteArray &text)
{
    return parse(std::string_view(text.constData(), size_t(text.size())), readsInPlace(text));
}

bool JsonDocument::readsInPlace(const QByteArray &text)
{
    // capacity() also counts the room before the text (left by remove(), or a shared block's
    // earlier strings); the parser reads past the end only. Qt 6.4 has no const data_ptr(),
    // and reading the pointer neither detaches nor changes it.
    return const_cast<QByteArray &>(text).data_ptr().freeSpaceAtEnd() >= padding;
}

JsonValue JsonDocument::parse(std::string_view text, bool padded)
{
    auto document = std::make_shared<JsonValue::Document>();
    const auto error = document->parser->parse(text.data(), text.size(), !padded).get(document->root);
    if (error != simdjson::SUCCESS)
        throw JsonError(QStringLiteral("Invalid JSON: ") + QString::fromUtf8(simdjson::error_message(error)));
    const simdjson::dom::element root = document->root;
    return JsonValue(std::move(document), root);
}
