#pragma once

#include <QCoroTask>
#include <QString>
#include <optional>

class HttpClient;
class PersistentCookieJar;

// The one HTTP client of the API and its persistent cookie jar, created once at start-up.
class ApiClient
{
public:
    // Builds the jar (nothing is read yet) and the client with the cookie manager and the
    // authentication interceptor. Calling it twice is a programming error.
    static QCoro::Task<void> init();

    static HttpClient *httpClient();
    static PersistentCookieJar *cookieJar();

    // The CDN "Cookie" header text for the application's assets, or for one server's media;
    // nothing unless all three signed cookies are in the jar.
    static QCoro::Task<std::optional<QString>> getCloudfrontAssetsCookiesHeader();
    static QCoro::Task<std::optional<QString>> getCloudfrontCookiesHeader(QString serverId);

    static QString apiBaseUrl();

private:
    static QCoro::Task<std::optional<QString>> signedCookieHeaderFor(QString url);
};
