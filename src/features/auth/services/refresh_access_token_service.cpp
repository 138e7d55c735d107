/*
 * Renews the stored access token and schedules the next renewal. refreshToken lets one
 * performRefresh run at a time and shares its result through m_inFlight, which waitForRefresh also
 * watches. A successful run stores the token and starts the single-shot timer, whose timeout calls
 * refreshToken again.
 */
#include "features/auth/services/refresh_access_token_service.h"

#include <QLoggingCategory>
#include <QPromise>
#include <QCoroFuture>

#include "shared/services/api_client.h"
#include "shared/services/app_services.h"
#include "shared/services/cookies/persistent_cookie_jar.h"
#include "shared/services/http/http_client.h"
#include "shared/services/secure_storage.h"

Q_LOGGING_CATEGORY(lcTokenRefresh, "corvalen.auth.refresh")

namespace {
// The same key that LogInScreenState writes after a log-in, so both work on one stored token.
const QString kAccessTokenKey = QStringLiteral("access_token");
} // namespace

RefreshAccessTokenService &RefreshAccessTokenService::instance()
{
    return AppServices::get<RefreshAccessTokenService>();
}

RefreshAccessTokenService::RefreshAccessTokenService()
{
    m_proactiveTimer.setSingleShot(true);
    connect(&m_proactiveTimer, &QTimer::timeout, this, [this] { onProactiveTimeout(); });
}

void RefreshAccessTokenService::startProactiveTimer()
{
    // Starting a running QTimer restarts it, so a new sign-in or refresh counts the full interval
    // afresh: 840,000 ms, or 14 minutes, by default.
    m_proactiveTimer.start(m_interval);
}

void RefreshAccessTokenService::stopProactiveTimer() { m_proactiveTimer.stop(); }

QCoro::Task<void> RefreshAccessTokenService::onProactiveTimeout()
{
    qCDebug(lcTokenRefresh).noquote() << "Proactive 14-min timer triggered token refresh...";
    if (!co_await refreshToken())
        qCDebug(lcTokenRefresh).noquote() << "Proactive token refresh unsuccessful.";
}

QCoro::Task<bool> RefreshAccessTokenService::refreshToken()
{
    // A caller that arrives during a refresh gets that run's result and sends no request of its
    // own.
    if (m_inFlight)
        co_return co_await *m_inFlight;

    QPromise<bool> promise;
    promise.start();
    m_inFlight = promise.future();
    // performRefresh turns a std::exception into false, so such a failure still reaches the lines
    // below that release the waiting callers.
    const bool refreshed = co_await performRefresh();
    // Cleared before the promise finishes, so a waiter that resumes and asks again starts a new
    // refresh and does not join the finished one.
    m_inFlight.reset();
    promise.addResult(refreshed);
    promise.finish();
    co_return refreshed;
}

QCoro::Task<void> RefreshAccessTokenService::waitForRefresh()
{
    if (!m_inFlight)
        co_return;
    // A copy of the future, since refreshToken resets the member while this coroutine is still
    // waiting on it.
    const QFuture<bool> running = *m_inFlight;
    co_await running;
}

QCoro::Task<bool> RefreshAccessTokenService::performRefresh()
{
    PersistentCookieJar *jar = ApiClient::cookieJar();
    // A sign-out while the refresh runs clears the jar; its result must not sign the user back in.
    const quint64 generation = jar ? jar->generation() : 0;
    // Compares the jar's generation with the one read at the start: 4 then and 5 now means a
    // sign-out came between. Without a jar it is always false.
    auto signedOutMeanwhile = [&] { return jar && jar->generation() != generation; };
    try {
        HttpRequest request;
        request.method = "POST";
        request.path = QStringLiteral("/user/refresh-access-token");
        if (const auto token = co_await SecureStorage::instance().read(kAccessTokenKey))
            request.headers.append({"Authorization", token->toUtf8()});

        const HttpResponse response = co_await ApiClient::httpClient()->send(std::move(request));
        if (response.statusCode != 200)
            co_return false;
        const auto body = response.json ? response.json->toObject() : std::nullopt;
        if (!body)
            co_return false;
        const auto data = body->value("data");
        if (!data || data->isNull())
            co_return false;
        const auto dataObject = data->toObject();
        // Caught by the handler below, so a wrongly typed answer is logged and reported as false,
        // while a missing or null value returns false without a log line.
        if (!dataObject)
            throw JsonError(QStringLiteral("\"data\" is not an object"));
        const auto token = dataObject->value("access_token");
        if (!token || token->isNull())
            co_return false;
        const auto tokenText = token->toString();
        if (!tokenText)
            throw JsonError(QStringLiteral("\"access_token\" is not text"));
        if (signedOutMeanwhile())
            co_return false;
        co_await SecureStorage::instance().write(kAccessTokenKey, *tokenText);
        // The write suspends, so a sign-out can also fall between the check above and this point.
        // The token just stored is then removed again.
        if (signedOutMeanwhile()) {
            co_await SecureStorage::instance().remove(kAccessTokenKey);
            co_return false;
        }
        // The timer fires once per start, so this call keeps the renewals going; a failed refresh
        // does not set the next one.
        startProactiveTimer();
        co_return true;
    } catch (const std::exception &error) {
        qCDebug(lcTokenRefresh).noquote() << "Token refresh failed: " + QString::fromUtf8(error.what());
    }
    co_return false;
}
