/*
 * Cuts a text to at most 1000 characters per line asked for, counting at least one line.
 */
#include "shared/widgets/shown_text.h"

#include <algorithm>

QString ShownText::lines(const QString &text, int lines)
{
    qsizetype length = lineCharacters * std::max(1, lines);
    if (text.size() <= length)
        return text;
    if (text.at(length - 1).isHighSurrogate())
        --length;
    return text.left(length);
}
