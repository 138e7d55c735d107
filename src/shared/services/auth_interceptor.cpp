/*
 * Puts the stored access token on requests under "/secure" and recovers from a 401 by refreshing
 * the token and sending the request once more. onRequest sets the header before sending; onError
 * runs after a failure and repeats a copy marked with a retry property. That mark is what ends the
 * cycle: a repeat that fails with 401 again is not refreshed a second time.
 */
#include "shared/services/auth_interceptor.h"

#include "shared/services/api_client.h"
#include "shared/services/http/http_client.h"
#include "shared/services/secure_storage.h"
#include "shared/services/token_refresher.h"

namespace {
const QString kRetryProperty = QStringLiteral("isRetry");
const QString kAccessTokenKey = QStringLiteral("access_token");
} // namespace

bool AuthInterceptor::requiresAuth(const QString &path) { return path.startsWith(QLatin1String("/secure")); }

bool AuthInterceptor::isRetry(const HttpRequest &request)
{
    const QVariant retry = request.properties.value(kRetryProperty);
    // The type is checked as well because QVariant would also turn a text such as "true" into
    // true.
    return retry.typeId() == QMetaType::Bool && retry.toBool();
}

QCoro::Task<void> AuthInterceptor::onRequest(HttpRequest &request)
{
    if (!requiresAuth(request.path))
        co_return;
    if (const auto token = co_await SecureStorage::instance().read(kAccessTokenKey))
        HttpHeaderList::set(request.headers, "Authorization", token->toUtf8());
}

QCoro::Task<std::optional<HttpResponse>> AuthInterceptor::onError(HttpError &error)
{
    if (error.statusCode() != 401 || !requiresAuth(error.request().path) || isRetry(error.request()))
        co_return std::nullopt;

    if (!co_await m_refresher.refreshToken())
        co_return std::nullopt;

    HttpRequest repeat = error.request();
    repeat.properties.insert(kRetryProperty, true);
    // The refresh result says only whether it worked; the new token is read back from the store
    // and replaces the old header.
    if (const auto token = co_await SecureStorage::instance().read(kAccessTokenKey))
        HttpHeaderList::set(repeat.headers, "Authorization", token->toUtf8());
    try {
        co_return co_await ApiClient::httpClient()->send(std::move(repeat));
    } catch (const HttpError &repeatError) {
        // The caller holds this error by reference, so it goes on with the repeat's failure
        // instead of the first 401.
        error = repeatError;
    }
    co_return std::nullopt;
}
