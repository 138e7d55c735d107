/*
 * Converts doubles to text and back without regard to the user's locale.
 */
#include "shared/services/decimal_text.h"

#include <array>
#include <charconv>
#include <cmath>

QString toDecimalText(double value)
{
    std::array<char, 32> buffer{};
    const auto result = std::to_chars(buffer.data(), buffer.data() + buffer.size(), value);
    QString text = QString::fromLatin1(buffer.data(), int(result.ptr - buffer.data()));
    // 100 arrives as "100" and becomes "100.0"; "1e+30" stays as it is, and so do "nan" and "inf".
    if (std::isfinite(value) && !text.contains(u'.') && !text.contains(u'e'))
        text += QStringLiteral(".0");
    return text;
}

std::optional<double> parseDecimalText(const QString &text)
{
    bool ok = false;
    const double value = text.trimmed().toDouble(&ok);
    if (!ok || !std::isfinite(value))
        return std::nullopt;
    return value;
}
