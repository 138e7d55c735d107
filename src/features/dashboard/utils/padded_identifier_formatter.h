#pragma once

#include <QString>

// The identifier field's edit rule: letters and digits only, upper case, always exactly four
// characters, typing overwrites. `cursor` is the edit's collapsed selection.
struct IdentifierEdit
{
    QString text;
    int selectionStart = 0;
    int selectionEnd = 0;
};

namespace PaddedIdentifierFormatter {

// Drops every character that is not an ASCII letter or digit, moving the selection with the text.
IdentifierEdit filter(const IdentifierEdit &edit);
// Applied to an edit's result after `filter`.
IdentifierEdit formatEditUpdate(const IdentifierEdit &edited);

} // namespace PaddedIdentifierFormatter
