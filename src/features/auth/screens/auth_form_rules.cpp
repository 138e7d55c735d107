#include "features/auth/screens/auth_form_rules.h"

#include "shared/services/http/http_error.h"

QString AuthFormRules::emailPattern()
{
    return QStringLiteral("^[a-zA-Z0-9._%+-]+@[a-zA-Z0-9.-]+\\.[a-zA-Z]{2,}$");
}

QString AuthFormRules::usernamePattern() { return QStringLiteral("^[a-zA-Z0-9._-]{3,32}$"); }

QString AuthFormRules::passwordPattern()
{
    return QStringLiteral("^(?=.*[a-z])(?=.*[A-Z])(?=.*\\d)(?=.*[\\W_]).{8,128}$");
}

QString AuthFormRules::failureText(const HttpError &error)
{
    return error.replyMessage().value_or(QStringLiteral("Something went terribly wrong. Please try again."));
}
