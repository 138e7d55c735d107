/*
 * Keeps the CloudFront signed cookies fresh, one for the assets and one for each server id. A
 * manage step reuses a known cookie with enough life left, else it calls the matching fetch step;
 * both end by arming a one-shot timer that runs the fetch again. The assets cookie survives
 * restarts through SecureStorage, while server expiries live only in m_serverCookieExpiry. After
 * an await, a coroutine checks its QPointer before it touches members, and the server path also
 * checks that the same server is still selected.
 */
#include <QPointer>

#include "features/dashboard/screens/dashboard_requests.h"
#include "features/dashboard/screens/dashboard_screen_state.h"
#include "shared/services/api_client.h"
#include "shared/services/secure_storage.h"
#include "shared/utils/date_time.h"
#include "shared/utils/unhandled_task.h"

namespace {

using namespace std::chrono_literals;

// A cookie is renewed this long before it expires...
constexpr std::chrono::milliseconds renewalLead = 300s;
// ...but never sooner than this, so an expiry in the past or a fast clock cannot renew in a loop.
constexpr std::chrono::milliseconds shortestRenewal = 30s;
constexpr std::chrono::milliseconds serverCookieRenewal = 1500s;
// One minute more than renewalLead, so a reused cookie's renewal is never already due: with
// exactly 6 minutes left the delay is 360 s - 300 s = 60 s.
constexpr qint64 reuseMinutes = 6;

// Microseconds are cut to milliseconds and the result is in UTC; text that does not parse gives
// nullopt, which callers treat as no usable expiry.
std::optional<QDateTime> parseExpiry(const QString &text)
{
    const std::optional<DateTime> parsed = DateTime::parse(text);
    if (!parsed)
        return std::nullopt;
    return QDateTime::fromMSecsSinceEpoch(parsed->microsecondsSinceEpoch() / 1000, Qt::UTC);
}

// For expiries in a fresh reply. The throw lands in the catch of the calling fetch, so a bad date
// is logged like a failed request.
QDateTime requireExpiry(const QString &text)
{
    const std::optional<QDateTime> expiry = parseExpiry(text);
    if (!expiry)
        throw std::runtime_error("\"exp\" is not an ISO-8601 date-time");
    return *expiry;
}

// Negative once the expiry has passed.
std::chrono::milliseconds remaining(const QDateTime &expiry, const QDateTime &now)
{
    return std::chrono::milliseconds(now.msecsTo(expiry));
}

// Truncates toward zero, so 5 min 59 s counts as 5 and fails the reuse test. An expired cookie
// gives 0 or less and fails it too.
qint64 wholeMinutes(std::chrono::milliseconds span) { return std::chrono::duration_cast<std::chrono::minutes>(span).count(); }

// With 3600 s left the delay is 3300 s; with 310 s left the difference of 10 s is raised to 30 s,
// as is any negative one.
std::chrono::milliseconds renewalDelay(std::chrono::milliseconds left) { return std::max(left - renewalLead, shortestRenewal); }

} // namespace

const QString DashboardScreenState::assetsCookieHeaderKey = QStringLiteral("assets_cloudfront_signed_cookie_header");
const QString DashboardScreenState::assetsCookieExpirationKey = QStringLiteral("assets_cloudfront_signed_cookie_expiration");

// Dropping the old timer first keeps at most one assets renewal pending.
void DashboardScreenState::scheduleAssetsRenewal(std::chrono::milliseconds delay)
{
    m_assetsCookieTimer.reset();
    QPointer<DashboardScreenState> self(this);
    m_assetsCookieTimer = callAfter(delay, [self] {
        if (self)
            UnhandledTask::start(self->fetchAndScheduleAssetsCloudfrontCookie());
    });
}

// One timer serves all servers, because only the selected one is renewed. The id is captured by
// value and compared when the timer fires, so a renewal armed for a server that is no longer
// selected does nothing.
void DashboardScreenState::scheduleServerCookieRenewal(const QString &serverId, std::chrono::milliseconds delay)
{
    m_serverCookieTimer.reset();
    QPointer<DashboardScreenState> self(this);
    m_serverCookieTimer = callAfter(delay, [self, serverId] {
        if (self && self->selectedServerId() == serverId)
            UnhandledTask::start(self->fetchAndScheduleCloudfrontCookie(serverId));
    });
}

QCoro::Task<void> DashboardScreenState::manageAssetsCloudfrontCookieLifecycle()
{
    QPointer<DashboardScreenState> self(this);
    // Taken as a local pointer so that the second read does not go through this, which may be gone
    // after the first await.
    SecureStorage *store = &m_store;
    std::optional<QString> header;
    std::optional<QString> expiryText;
    try {
        header = co_await store->read(assetsCookieHeaderKey);
        expiryText = co_await store->read(assetsCookieExpirationKey);
    } catch (...) {
        // An unreadable store counts as no stored cookie: the list load goes on with a fetch.
        qCDebug(lcDashboard).noquote() << QStringLiteral("Failed to read stored assets cloudfront cookie: ")
                + UnhandledTask::describe(std::current_exception());
        // Clearing the header alone is enough, since reuse needs both values; it matters when the
        // first read worked and the second threw.
        header.reset();
    }
    if (!self)
        co_return;
    if (header && expiryText) {
        if (const std::optional<QDateTime> expiry = parseExpiry(*expiryText)) {
            const std::chrono::milliseconds left = remaining(*expiry, now());
            // The same limit as for server cookies: 6 whole minutes or more is reused, 5 min 59 s
            // is not.
            if (wholeMinutes(left) > reuseMinutes - 1) {
                m_assetsCookieExpiry = expiry;
                setAssetsCookieHeader(header);
                scheduleAssetsRenewal(renewalDelay(left));
                co_return;
            }
        } else {
            qCDebug(lcDashboard).noquote() << QStringLiteral("Error parsing stored assets cloudfront cookie expiration: ")
                    + QStringLiteral("not an ISO-8601 date-time");
        }
    }
    // Reached when a value is missing, the date does not parse or too little time is left.
    co_await fetchAndScheduleAssetsCloudfrontCookie();
}

QCoro::Task<void> DashboardScreenState::fetchAndScheduleAssetsCloudfrontCookie()
{
    QPointer<DashboardScreenState> self(this);
    // The shared pointer keeps the request objects alive in this coroutine even if the state is
    // destroyed during the request.
    const auto requests = m_requests;
    SecureStorage *store = &m_store;
    try {
        const auto reply = co_await requests->getAssetsCloudfrontSignedCookieService.request();
        const QString exp = reply.data.exp;
        const QDateTime expiry = requireExpiry(exp);
        if (!self)
            co_return;
        m_assetsCookieExpiry = expiry;
        // The reply supplies only the expiry; the header comes from ApiClient, and is asked for
        // after the request has finished.
        const std::optional<QString> header = co_await ApiClient::getCloudfrontAssetsCookiesHeader();
        if (!self)
            co_return;
        setAssetsCookieHeader(header);
        // Without a header nothing is stored, yet the renewal below is still scheduled from the
        // new expiry.
        if (header && !m_loggingOut) {
            co_await store->write(assetsCookieHeaderKey, *header);
            co_await store->write(assetsCookieExpirationKey, exp);
            if (!self)
                co_return;
        }
        scheduleAssetsRenewal(renewalDelay(remaining(expiry, now())));
    } catch (...) {
        // Errors end here, so getServers, which awaits this work, does not lose its server list to
        // a cookie failure.
        qCDebug(lcDashboard).noquote() << QStringLiteral("Failed to fetch assets cloudfront signed cookie: ")
                + UnhandledTask::describe(std::current_exception());
    }
}

// The id is taken by value because a coroutine's reference parameter could dangle after the first
// suspension.
QCoro::Task<void> DashboardScreenState::manageCloudfrontCookieLifecycle(QString serverId)
{
    QPointer<DashboardScreenState> self(this);
    const std::optional<QDateTime> expiry =
        m_serverCookieExpiry.contains(serverId) ? std::optional<QDateTime>(m_serverCookieExpiry.value(serverId)) : std::nullopt;
    // One instant serves both the reuse test and the delay, so the two agree on the time left.
    const QDateTime at = now();
    if (!expiry || wholeMinutes(remaining(*expiry, at)) < reuseMinutes) {
        // Started, not awaited: the fetch sets the header and arms the timer on its own.
        UnhandledTask::start(fetchAndScheduleCloudfrontCookie(serverId));
        co_return;
    }
    const std::optional<QString> header = co_await ApiClient::getCloudfrontCookiesHeader(serverId);
    // The selection may have moved during the await, and m_selected would then take another
    // server's cookie header.
    if (!self || selectedServerId() != serverId)
        co_return;
    m_selected->setCookieHeader(header);
    scheduleServerCookieRenewal(serverId, renewalDelay(remaining(*expiry, at)));
}

QCoro::Task<void> DashboardScreenState::fetchAndScheduleCloudfrontCookie(QString serverId)
{
    QPointer<DashboardScreenState> self(this);
    const auto requests = m_requests;
    try {
        const auto reply = co_await requests->getCloudfrontSignedCookieService.request(serverId);
        const QDateTime expiry = requireExpiry(reply.data.exp);
        if (!self)
            co_return;
        // Stored before the selection check, so a server left during the fetch can still reuse
        // this expiry when it is selected again.
        m_serverCookieExpiry.insert(serverId, expiry);
        const std::optional<QString> header = co_await ApiClient::getCloudfrontCookiesHeader(serverId);
        if (!self || selectedServerId() != serverId)
            co_return;
        m_selected->setCookieHeader(header);
        // After a fetch the delay is a fixed 25 minutes; only the reuse path in
        // manageCloudfrontCookieLifecycle derives it from the expiry.
        scheduleServerCookieRenewal(serverId, serverCookieRenewal);
    } catch (...) {
        qCDebug(lcDashboard).noquote() << QStringLiteral("Failed to fetch cloudfront signed cookie: ")
                + UnhandledTask::describe(std::current_exception());
    }
}
