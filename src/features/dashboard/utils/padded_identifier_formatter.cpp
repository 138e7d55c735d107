/*
 * Cleans an edited identifier and brings it to four characters. `filter` runs first, so that the
 * lengths and cursor used by `formatEditUpdate` count only kept characters.
 */
#include "padded_identifier_formatter.h"

#include <algorithm>

namespace {

bool isAsciiLetterOrDigit(QChar c)
{
    return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9');
}

} // namespace

namespace PaddedIdentifierFormatter {

IdentifierEdit filter(const IdentifierEdit &edit)
{
    IdentifierEdit kept;
    kept.selectionStart = edit.selectionStart;
    kept.selectionEnd = edit.selectionEnd;
    for (qsizetype i = 0; i < edit.text.size(); ++i) {
        if (isAsciiLetterOrDigit(edit.text[i])) {
            kept.text += edit.text[i];
            continue;
        }
        // Only characters dropped before a selection end move it: "A-B" with the cursor at 2
        // becomes "AB" with the cursor at 1.
        if (i < edit.selectionStart)
            --kept.selectionStart;
        if (i < edit.selectionEnd)
            --kept.selectionEnd;
    }
    return kept;
}

IdentifierEdit formatEditUpdate(const IdentifierEdit &edited)
{
    const QString t = edited.text.toUpper();
    const int n = int(t.size());
    const int c = std::max(0, edited.selectionStart);
    IdentifierEdit result{t, edited.selectionStart, edited.selectionEnd};
    if (n > 4) {
        const int extra = n - 4;
        // Typing X after the A of "ABCD" gives "AXBCD" with the cursor at 2; the character after
        // the cursor goes, leaving "AXCD".
        if (c <= 4)
            result.text = t.left(c) + t.mid(c + extra);
        else
            result.text = t.left(std::max(0, 4 - extra)) + t.mid(c - extra, extra);
        result.selectionStart = result.selectionEnd = std::min(c, 4);
    } else if (n < 4) {
        // Zeros fill the gap at the cursor: deleting C from "ABCD" gives "AB0D".
        const int at = std::min(c, n);
        result.text = t.left(at) + QString(4 - n, u'0') + t.mid(at);
    }
    result.text.truncate(4);
    return result;
}

} // namespace PaddedIdentifierFormatter
