#pragma once

#include <QUrl>

#include "shared/services/cookies/cookie.h"
#include "shared/services/http/http_interceptor.h"

class PersistentCookieJar;

// Sends the jar's cookies with every request and stores every cookie a reply sets, also
// when the reply fails the request.
class CookieManager : public HttpInterceptor
{
public:
    CookieManager(PersistentCookieJar *jar, QUrl baseUrl);

    QCoro::Task<void> onRequest(HttpRequest &request) override;
    QCoro::Task<void> onResponse(const HttpRequest &request, HttpResponse &response) override;
    QCoro::Task<std::optional<HttpResponse>> onError(HttpError &error) override;

    // "name=value" pairs joined by "; ": cookies without a path first, then by path length,
    // longest first.
    static QByteArray cookieHeader(QList<Cookie> cookies);

private:
    QCoro::Task<void> save(const HttpRequest &request, const HttpResponse &response);

    PersistentCookieJar *m_jar;
    QUrl m_baseUrl;
};
