/*
 * Connects the HTTP client to the cookie jar. onRequest notes the jar's generation on the request
 * and fills the cookie header; onResponse and onError both pass the reply to save, which parses
 * its Set-Cookie headers and gives them to the jar with the noted generation. A jar failure before
 * sending or after a good reply becomes an HttpError, but after a failed request it is swallowed.
 */
#include "shared/services/cookies/cookie_manager.h"

#include <algorithm>

#include "shared/services/cookies/persistent_cookie_jar.h"

namespace {

// The jar's generation when the request left, so that its reply cannot refill a jar that was
// cleared in the meantime.
constexpr const char *kGenerationProperty = "cookieJarGeneration";

} // namespace

CookieManager::CookieManager(PersistentCookieJar *jar, QUrl baseUrl) : m_jar(jar), m_baseUrl(std::move(baseUrl)) {}

QByteArray CookieManager::cookieHeader(QList<Cookie> cookies)
{
    // Paths none, "/" and "/app" come out as none, "/app", "/". The sort is stable, so cookies
    // with equally long paths keep the jar's order.
    std::stable_sort(cookies.begin(), cookies.end(), [](const Cookie &a, const Cookie &b) {
        if (!a.path || !b.path)
            return !a.path && b.path;
        return a.path->size() > b.path->size();
    });
    QByteArray header;
    for (const Cookie &cookie : cookies) {
        if (!header.isEmpty())
            header += "; ";
        header += cookie.name.toUtf8() + '=' + cookie.value.toUtf8();
    }
    return header;
}

QCoro::Task<void> CookieManager::onRequest(HttpRequest &request)
{
    // Noted before the jar is awaited, so that clearing it during the read already makes this
    // request's number stale.
    request.properties.insert(QString::fromLatin1(kGenerationProperty), m_jar->generation());
    QList<Cookie> cookies;
    try {
        cookies = co_await m_jar->cookiesFor(request.resolvedUrl(m_baseUrl));
    } catch (const std::exception &error) {
        throw HttpError(HttpError::Kind::Other, request, std::nullopt,
                        QStringLiteral("cookies could not be read: ") + QString::fromUtf8(error.what()));
    }
    // A cookie header already on the request is replaced or removed, so the jar alone decides what
    // is sent.
    if (cookies.isEmpty())
        HttpHeaderList::remove(request.headers, "cookie");
    else
        HttpHeaderList::set(request.headers, "cookie", cookieHeader(cookies));
}

QCoro::Task<void> CookieManager::save(const HttpRequest &request, const HttpResponse &response)
{
    QList<Cookie> cookies;
    for (const QByteArray &header : HttpHeaderList::values(response.headers, "set-cookie")) {
        if (auto cookie = Cookie::parseSetCookie(QString::fromUtf8(header)))
            cookies.append(std::move(*cookie));
    }
    if (cookies.isEmpty())
        co_return;
    // A request without the property yields 0, which matches only a jar that was never cleared.
    const quint64 generation = request.properties.value(QString::fromLatin1(kGenerationProperty)).toULongLong();
    const QUrl requestUrl = request.resolvedUrl(m_baseUrl);
    // The reply's own URL takes precedence, since the host and default path of the cookies follow
    // from it.
    const QUrl url = response.url.isValid() ? response.url : requestUrl;
    co_await m_jar->saveFromResponse(url, cookies, generation);
    // On a redirect the same cookies are also offered for the target. A relative location such as
    // "/home" is resolved against the reply's URL first; the jar still checks any Domain attribute
    // against the target host.
    if (response.statusCode >= 300 && response.statusCode < 400) {
        for (const QByteArray &location : HttpHeaderList::values(response.headers, "location"))
            co_await m_jar->saveFromResponse(url.resolved(QUrl(QString::fromUtf8(location))), cookies, generation);
    }
}

QCoro::Task<void> CookieManager::onResponse(const HttpRequest &request, HttpResponse &response)
{
    try {
        co_await save(request, response);
    } catch (const HttpError &) {
        // An HttpError already has its own kind and request, so it passes through unwrapped.
        throw;
    } catch (const std::exception &error) {
        throw HttpError(HttpError::Kind::Other, request, response,
                        QStringLiteral("cookies could not be stored: ") + QString::fromUtf8(error.what()));
    }
}

QCoro::Task<std::optional<HttpResponse>> CookieManager::onError(HttpError &error)
{
    if (error.response()) {
        try {
            co_await save(error.request(), *error.response());
        } catch (const std::exception &) {
            // The request has failed already; its own error is the one to report.
        }
    }
    co_return std::nullopt;
}
