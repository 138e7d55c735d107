#pragma once

#include <QString>

#include "shared/services/http/http_interceptor.h"

class TokenRefresher;

// Adds the stored access token to every "/secure" request and repeats such a request once,
// after a token refresh, when the API answers 401.
class AuthInterceptor : public HttpInterceptor
{
public:
    // The refresher outlives the interceptor.
    explicit AuthInterceptor(TokenRefresher &refresher) : m_refresher(refresher) {}

    QCoro::Task<void> onRequest(HttpRequest &request) override;
    QCoro::Task<std::optional<HttpResponse>> onError(HttpError &error) override;

    // The path as the caller gave it, relative to the base URL, begins with "/secure".
    static bool requiresAuth(const QString &path);
    static bool isRetry(const HttpRequest &request);

private:
    TokenRefresher &m_refresher;
};
