#include "shared/services/api_client.h"

#include <QUrl>
#include <memory>
#include <stdexcept>

#include "shared/services/app_hosts.h"
#include "shared/services/auth_interceptor.h"
#include "shared/services/cookies/cookie_manager.h"
#include "shared/services/cookies/persistent_cookie_jar.h"
#include "shared/services/http/http_client.h"
#include "shared/services/secure_storage.h"

namespace {
std::unique_ptr<PersistentCookieJar> g_cookieJar;
HttpClient *g_httpClient = nullptr;
} // namespace

QString ApiClient::apiBaseUrl() { return QStringLiteral("https://") + AppHosts::api(); }

QCoro::Task<void> ApiClient::init()
{
    if (g_httpClient || g_cookieJar)
        throw std::logic_error("ApiClient::init called twice");
    g_cookieJar = std::make_unique<PersistentCookieJar>(SecureCookieStorage(&SecureStorage::instance()));

    HttpClient::Options options;
    options.baseUrl = QUrl(apiBaseUrl());
    options.defaultHeaders = {{"Content-Type", "application/json"}};
    g_httpClient = new HttpClient(options);
    g_httpClient->addInterceptor(std::make_shared<CookieManager>(g_cookieJar.get(), options.baseUrl));
    g_httpClient->addInterceptor(std::make_shared<AuthInterceptor>());
    co_return;
}

HttpClient *ApiClient::httpClient() { return g_httpClient; }

PersistentCookieJar *ApiClient::cookieJar() { return g_cookieJar.get(); }

QCoro::Task<std::optional<QString>> ApiClient::signedCookieHeaderFor(QString url)
{
    const QList<Cookie> cookies = co_await g_cookieJar->cookiesFor(QUrl(url, QUrl::StrictMode));
    std::optional<QString> policy, signature, keyPairId;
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
    const QString id = QString::fromLatin1(QUrl::toPercentEncoding(serverId));
    co_return co_await signedCookieHeaderFor(QStringLiteral("https://") + AppHosts::cdn() +
                                             QStringLiteral("/media/server/") + id + QLatin1Char('/'));
}
