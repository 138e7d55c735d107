/*
 * Chooses a failed request's text; a message that is present but empty is kept.
 */
#include "features/auth/screens/auth_form_rules.h"

#include "shared/services/http/http_error.h"

QString AuthFormRules::failureText(const HttpError &error)
{
    return error.replyMessage().value_or(QStringLiteral("Something went terribly wrong. Please try again."));
}
