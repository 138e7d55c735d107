/*
 * Reads colour text by bringing it to alpha-first digit order and parsing that as one integer,
 * with the caller's fallback for text that does not parse.
 */
#include "shared/utils/app_colours.h"

#include <optional>

namespace {

// Hex digits only: no sign, no "0x", no inner spaces. Longer than 64 bits is no integer either.
std::optional<quint64> parseHexDigits(const QString &digits)
{
    // Sixteen digits fill 64 bits, so the shift below loses none.
    if (digits.isEmpty() || digits.size() > 16)
        return std::nullopt;
    quint64 value = 0;
    for (const QChar c : digits) {
        const char16_t u = c.unicode();
        int digit;
        if (u >= u'0' && u <= u'9')
            digit = u - u'0';
        else if (u >= u'a' && u <= u'f')
            digit = u - u'a' + 10;
        else if (u >= u'A' && u <= u'F')
            digit = u - u'A' + 10;
        else
            return std::nullopt;
        value = (value << 4) | quint64(digit);
    }
    return value;
}

} // namespace

QColor AppColours::fromHex(const QString &text, const QColor &fallback)
{
    QString digits = text.trimmed();
    if (digits.isEmpty())
        return fallback;
    digits.remove(QLatin1Char('#'));
    // QRgb wants alpha first: "112233" becomes "FF112233" and "11223380" becomes "80112233".
    if (digits.size() == 6)
        digits.prepend(QLatin1String("FF"));
    else if (digits.size() == 8)
        digits = digits.right(2) + digits.left(6);
    const std::optional<quint64> value = parseHexDigits(digits);
    if (!value)
        return fallback;
    // Longer text keeps its last eight digits; "FFF" reads as 0x00000FFF, with alpha 0.
    return QColor::fromRgba(QRgb(*value & 0xFFFFFFFFu));
}
