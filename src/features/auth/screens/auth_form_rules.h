#pragma once

#include <QString>

class HttpError;

// What the sign-in pages share: the field patterns (ECMAScript, as the form fields run them)
// and the text a failed request shows.
namespace AuthFormRules {
QString emailPattern();
QString usernamePattern();
QString passwordPattern();
// The reply's "message" when it carries one, else the fixed fallback.
QString failureText(const HttpError &error);
} // namespace AuthFormRules
