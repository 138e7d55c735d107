#pragma once

#include <QCoroTask>
#include <QString>
#include <optional>

class HttpClient;
class PersistentCookieJar;
class TokenRefresher;

// The one HTTP client of the API and its persistent cookie jar, created once at start-up.
class ApiClient
{
public:
    // Builds the jar (nothing is read yet) and the client with the cookie manager and the
    // authentication interceptor, which renews the token through `refresher`; the refresher
    // must outlive the client. Calling it twice is a programming error.
    static QCoro::Task<void> init(TokenRefresher &refresher);

    static HttpClient *httpClient();
    static PersistentCookieJar *cookieJar();
    // The refresher handed to init(); using it before init() is a programming error.
    static TokenRefresher &tokenRefresher();

    // The CDN "Cookie" header text for the application's assets, or for one server's media;
    // nothing unless all three signed cookies are in the jar.
    static QCoro::Task<std::optional<QString>> getCloudfrontAssetsCookiesHeader();
    static QCoro::Task<std::optional<QString>> getCloudfrontCookiesHeader(QString serverId);

    static QString apiBaseUrl();

private:
    static QCoro::Task<std::optional<QString>> signedCookieHeaderFor(QString url);
};
