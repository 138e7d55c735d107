#pragma once

#include <QString>
#include <optional>

// The shortest decimal text that reads back to the same double, with ".0" on whole numbers
// ("100.0", "1.2000000000000002"): the form the window and zoom keys are stored in.
QString toDecimalText(double value);

// Reads a stored decimal; empty for text that is not a finite number ("nan" and "inf" included).
std::optional<double> parseDecimalText(const QString &text);
