/*
 * Decides at start-up whether the user is still signed in. run() tries a token refresh only if the
 * jar has a refresh cookie; both a missing cookie and a refused refresh fall through to the same
 * clean-up, which ends in false. A refresh that throws instead leaves before the clean-up, and the
 * awaiting caller gets the exception.
 */
#include "core/startup/services/sign_in_restore.h"

#include <QUrl>

#include "shared/services/api_client.h"
#include "shared/services/app_hosts.h"
#include "shared/services/cookies/persistent_cookie_jar.h"
#include "shared/services/secure_storage.h"
#include "shared/services/token_refresher.h"

QCoro::Task<bool> SignInRestore::hasStoredSession()
{
    const QUrl refreshUrl(QStringLiteral("https://") + AppHosts::api() + QStringLiteral("/user/refresh-access-token"));
    const QList<Cookie> cookies = co_await ApiClient::cookieJar()->cookiesFor(refreshUrl);
    co_return std::any_of(cookies.begin(), cookies.end(), [](const Cookie &cookie) { return cookie.name == u"refresh_token"; });
}

// The store is held by reference across the awaits, so it must outlive the task.
QCoro::Task<bool> SignInRestore::run(SecureStorage &store)
{
    if (co_await hasStoredSession()) {
        const bool refreshed = co_await ApiClient::tokenRefresher().refreshToken();
        if (refreshed)
            co_return true;
    }

    co_await store.remove(QStringLiteral("access_token"));
    co_await store.remove(QStringLiteral("assets_cloudfront_signed_cookie_header"));
    co_await store.remove(QStringLiteral("assets_cloudfront_signed_cookie_expiration"));
    co_await ApiClient::cookieJar()->deleteAll();
    ApiClient::tokenRefresher().stopProactiveTimer();
    co_return false;
}
