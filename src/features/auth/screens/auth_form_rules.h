#pragma once

#include <QString>

class HttpError;

// What the sign-in pages share beside the field patterns (FormRules): the text a failed
// request shows.
namespace AuthFormRules {
// The reply's "message" when it carries one, else the fixed fallback.
QString failureText(const HttpError &error);
} // namespace AuthFormRules
