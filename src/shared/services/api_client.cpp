/*
 * Sets up the process-wide HTTP client with its cookie jar and token refresher, and builds CDN
 * cookie headers from that same jar. init() creates the parts inside AppServices; the accessors
 * only look them up, so before init() or after the owner has gone they find nothing. The header
 * methods differ only in the URL for which they ask the jar.
 */
#include "shared/services/api_client.h"

#include <QUrl>
#include <memory>
#include <stdexcept>

#include "shared/services/app_hosts.h"
#include "shared/services/app_services.h"
#include "shared/services/auth_interceptor.h"
#include "shared/services/cookies/cookie_manager.h"
#include "shared/services/cookies/persistent_cookie_jar.h"
#include "shared/services/http/http_client.h"
#include "shared/services/secure_storage.h"

namespace {
// Held by the process-wide owner; the client goes first, its cookie manager uses the jar.
struct ApiClientParts
{
    // Members are destroyed in reverse order of declaration, so the jar has to stay above the
    // client.
    std::unique_ptr<PersistentCookieJar> cookieJar;
    std::unique_ptr<HttpClient> httpClient;
    // Borrowed from the caller of init(), not owned.
    TokenRefresher *refresher = nullptr;
};
} // namespace

QString ApiClient::apiBaseUrl() { return QStringLiteral("https://") + AppHosts::api(); }

// The body awaits nothing, but as this is a coroutine, the exception for a second call reaches the
// caller only when the task is awaited.
QCoro::Task<void> ApiClient::init(TokenRefresher &refresher)
{
    // find() does not create anything, so it detects an earlier init(); get() below then makes the
    // empty parts.
    if (AppServices::find<ApiClientParts>())
        throw std::logic_error("ApiClient::init called twice");
    ApiClientParts &parts = AppServices::get<ApiClientParts>();
    parts.refresher = &refresher;
    parts.cookieJar = std::make_unique<PersistentCookieJar>(SecureCookieStorage(&SecureStorage::instance()));

    HttpClient::Options options;
    options.baseUrl = QUrl(apiBaseUrl());
    options.defaultHeaders = {{"Content-Type", "application/json"}};
    parts.httpClient = std::make_unique<HttpClient>(options);
    // The cookie manager gets a bare pointer, so the jar must exist by now and must not be
    // replaced while the client lives.
    parts.httpClient->addInterceptor(std::make_shared<CookieManager>(parts.cookieJar.get(), options.baseUrl));
    parts.httpClient->addInterceptor(std::make_shared<AuthInterceptor>(refresher));
    co_return;
}

HttpClient *ApiClient::httpClient()
{
    // Null before init() instead of an exception: ApiRequestService stores the pointer as it is
    // and fails when a call is sent.
    const ApiClientParts *parts = AppServices::find<ApiClientParts>();
    return parts ? parts->httpClient.get() : nullptr;
}

TokenRefresher &ApiClient::tokenRefresher()
{
    const ApiClientParts *parts = AppServices::find<ApiClientParts>();
    if (!parts)
        throw std::logic_error("ApiClient::tokenRefresher used before ApiClient::init");
    return *parts->refresher;
}

PersistentCookieJar *ApiClient::cookieJar()
{
    const ApiClientParts *parts = AppServices::find<ApiClientParts>();
    return parts ? parts->cookieJar.get() : nullptr;
}

QCoro::Task<std::optional<QString>> ApiClient::signedCookieHeaderFor(QString url)
{
    // Needs init() to have run, since the jar is read here.
    const QList<Cookie> cookies = co_await cookieJar()->cookiesFor(QUrl(url, QUrl::StrictMode));
    std::optional<QString> policy, signature, keyPairId;
    // If the jar gives several cookies of one name, the last one wins.
    for (const Cookie &cookie : cookies) {
        if (cookie.name == QLatin1String("CloudFront-Policy"))
            policy = cookie.value;
        else if (cookie.name == QLatin1String("CloudFront-Signature"))
            signature = cookie.value;
        else if (cookie.name == QLatin1String("CloudFront-Key-Pair-Id"))
            keyPairId = cookie.value;
    }
    if (!policy || !signature || !keyPairId)
        co_return std::nullopt;
    co_return QStringLiteral("CloudFront-Policy=") + *policy + QStringLiteral("; CloudFront-Signature=") + *signature +
        QStringLiteral("; CloudFront-Key-Pair-Id=") + *keyPairId;
}

QCoro::Task<std::optional<QString>> ApiClient::getCloudfrontAssetsCookiesHeader()
{
    co_return co_await signedCookieHeaderFor(QStringLiteral("https://") + AppHosts::cdn() + QStringLiteral("/assets/"));
}

QCoro::Task<std::optional<QString>> ApiClient::getCloudfrontCookiesHeader(QString serverId)
{
    // Encoding keeps the id in one path segment: a/b asks for the cookies of /media/server/a%2Fb/.
    const QString id = QString::fromLatin1(QUrl::toPercentEncoding(serverId));
    co_return co_await signedCookieHeaderFor(QStringLiteral("https://") + AppHosts::cdn() +
                                             QStringLiteral("/media/server/") + id + QLatin1Char('/'));
}
