#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

#include <optional>

#include "shared/services/json/json_value.h"

// The metadata map of an item as the metadata page shows and exports it. Numbers keep the
// form the reply wrote them in: an integer prints as its digits, a real in the shortest form
// that reads back to it ("30.0", "0.30000000000000004"), in exponent form from 1e21 up and
// below 1e-6 ("1e+21", "1e-7").
namespace metadata_json {

// A real's text by the rule above.
QString realText(double value);
// A number's text: digits for an integer, realText for a real.
QString numberText(const JsonValue &value);

// The export: standard JSON, two blanks per level, every array over lines, strings escaped as
// JSON requires (control characters as \b, \t, \n, \f, \r or \u00xx), "{}" for no map.
QByteArray exportText(const std::optional<JsonObject> &metadata);

// One styled run of the on-screen view.
struct Run
{
    enum class Kind { Plain, Punctuation, Key, String, Number, Boolean, Null, Other };
    Kind kind = Kind::Plain;
    QString text;

    bool operator==(const Run &) const = default;
};

// The runs of a value at an indent depth: a short array of at most four numbers or booleans
// stays on one line, everything else opens over lines; strings are shown unescaped.
QList<Run> buildJsonSpans(const JsonValue &value, int depth);
// The runs of a whole map ("{}" for none).
QList<Run> buildJsonSpans(const std::optional<JsonObject> &metadata);

// The runs cut into lines at their line breaks.
QList<QList<Run>> splitLines(const QList<Run> &runs);

// The same runs in one text, for a view that draws only the lines it shows: `text` is the
// whole on-screen text (line breaks included), each run a range of it, and line i holds the
// runs from lineStarts[i] up to the next line's start.
struct FlatText
{
    struct Span
    {
        Run::Kind kind;
        qsizetype start;
        qsizetype length;
    };
    QString text;
    QList<Span> runs;
    QList<qsizetype> lineStarts;
};
FlatText flatten(const std::optional<JsonObject> &metadata);

} // namespace metadata_json
