/*
 * Handles registration, log-in, access token renewal and the forgotten-password request, all under
 * "/user". Log-in and renewal both hand out two tokens: the access token in the JSON body and the
 * refresh token in a cookie, which the client sends back to renew. Accounts and tokens live in the
 * context's AccountStore; the functions here read the request, call the store and turn its result
 * into a status and message.
 */
#include "accounts/user_routes.h"

#include "http/router.h"
#include "service_context.h"

namespace {

// Expires and Max-Age state the same lifetime, as a date and as seconds; 30 days gives
// Max-Age=2592000. Path=/user makes browsers send the cookie to these routes and not to those
// under "/secure", and HttpOnly keeps it from page scripts.
QByteArray refreshCookie(const QString &token, std::chrono::seconds lifetime)
{
    return "refresh_token=" + token.toLatin1() + "; Expires=" + wire_time::imfFixdate(wire_time::now() + lifetime)
        + "; Max-Age=" + QByteArray::number(qint64(lifetime.count())) + "; Path=/user; Secure; HttpOnly";
}

// Throws instead of returning an error reply, so callers can use the result as a JSON body without
// checking it.
Json requireBody(const ServiceRequest &request)
{
    const auto body = request.jsonBody();
    if (!body)
        throw ServiceError{400, QStringLiteral("Request body must be a JSON object.")};
    return *body;
}

ServiceReply registerUser(ServiceContext &context, const ServiceRequest &request)
{
    const Json body = requireBody(request);
    // The email is trimmed here and in logIn, so stray spaces in either place do not stop the two
    // from matching. The username and password are passed on exactly as typed.
    const QString email = body_read::requiredText(body, "email").trimmed();
    const QString username = body_read::requiredText(body, "username");
    const QString password = body_read::requiredText(body, "password");
    using Result = AccountStore::RegisterResult;
    // There is no default case, which lets compilers warn when a new RegisterResult has no reply.
    // The 500 after the switch covers a value that matches no case.
    switch (context.accounts.registerAccount(email, username, password)) {
    case Result::Created:
        return ServiceReply::message(201, QStringLiteral("Registration successful. You can now log in."));
    case Result::EmailTaken:
        return ServiceReply::message(409, QStringLiteral("An account with this email already exists."));
    case Result::UsernameTaken:
        return ServiceReply::message(409, QStringLiteral("This username is already taken."));
    case Result::InvalidEmail:
        return ServiceReply::message(400, QStringLiteral("Please enter a valid email address."));
    case Result::InvalidUsername:
        return ServiceReply::message(400, QStringLiteral("Username must be 3-32 characters: letters, numbers, . _ -"));
    case Result::InvalidPassword:
        return ServiceReply::message(400, QStringLiteral("Password must be at least 8 characters long."));
    }
    return ServiceReply::message(500, QStringLiteral("Registration failed."));
}

ServiceReply logIn(ServiceContext &context, const ServiceRequest &request)
{
    const Json body = requireBody(request);
    const QString email = body_read::requiredText(body, "email").trimmed();
    const QString password = body_read::requiredText(body, "password");
    const Account *account = context.accounts.authenticate(email, password);
    // An unknown email and a wrong password give the same answer, so it does not show which
    // accounts exist.
    if (!account)
        return ServiceReply::message(401, QStringLiteral("Invalid email or password."));
    const QString refresh = context.accounts.issueRefreshToken(account->id);
    ServiceReply reply = ServiceReply::json(
        200, Json{{"message", "Logged in successfully."},
                  {"data", {{"access_token", context.accounts.issueAccessToken(account->id).toStdString()}}}});
    reply.addHeader("set-cookie", refreshCookie(refresh, context.accounts.refreshTokenLifetime()));
    return reply;
}

ServiceReply refreshAccessToken(ServiceContext &context, const ServiceRequest &request)
{
    // A missing cookie yields an empty string, which goes through the same lookup as any other
    // token.
    const auto userId = context.accounts.userForRefreshToken(request.cookies().value(QStringLiteral("refresh_token")));
    if (!userId)
        return ServiceReply::message(401, QStringLiteral("Invalid or expired refresh token."));
    // Renewal issues a new refresh token as well, and its cookie counts from now. With a 30-day
    // lifetime, renewing on day 20 gives a cookie that lasts until day 50.
    const QString refresh = context.accounts.issueRefreshToken(*userId);
    ServiceReply reply = ServiceReply::json(
        200, Json{{"message", "Access token refreshed."},
                  {"data", {{"access_token", context.accounts.issueAccessToken(*userId).toStdString()}}}});
    reply.addHeader("set-cookie", refreshCookie(refresh, context.accounts.refreshTokenLifetime()));
    return reply;
}

// Takes no context, so it cannot look up accounts; its replies depend only on the body. Stage 1 is
// the one stage accepted, and the stage is checked before the form of the email.
ServiceReply forgotPassword(const ServiceRequest &request)
{
    const Json body = requireBody(request);
    const QString email = body_read::requiredText(body, "email").trimmed();
    if (body_read::requiredInteger(body, "stage") != 1)
        return ServiceReply::message(400, QStringLiteral("Unsupported stage."));
    if (!email.contains(QLatin1Char('@')))
        return ServiceReply::message(400, QStringLiteral("Please enter a valid email address."));
    // The same answer whether or not the address has an account, so it reveals nothing.
    return ServiceReply::message(200, QStringLiteral("If an account exists for this email, a password reset link has been sent."));
}

} // namespace

// The handlers that need the context capture it by reference, so it must outlive the router.
void addUserRoutes(Router &router, ServiceContext &context)
{
    router.add("POST", QStringLiteral("/user/register"),
               [&context](const ServiceRequest &request, const QStringList &) { return registerUser(context, request); });
    router.add("POST", QStringLiteral("/user/log-in"),
               [&context](const ServiceRequest &request, const QStringList &) { return logIn(context, request); });
    router.add("POST", QStringLiteral("/user/refresh-access-token"), [&context](const ServiceRequest &request, const QStringList &) {
        return refreshAccessToken(context, request);
    });
    router.add("POST", QStringLiteral("/user/forgot-password"),
               [](const ServiceRequest &request, const QStringList &) { return forgotPassword(request); });
}
