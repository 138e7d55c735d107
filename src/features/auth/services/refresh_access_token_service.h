#pragma once

#include <QCoroTask>
#include <QFuture>
#include <QObject>
#include <QTimer>
#include <optional>

#include "shared/services/token_refresher.h"

// Trades the API's "refresh_token" cookie for a new access token: on demand (start-up, a 401)
// and 840 s after each sign-in and successful refresh. One refresh at a time: callers that
// arrive while one runs join it.
class RefreshAccessTokenService : public QObject, public TokenRefresher
{
    Q_OBJECT
public:
    static RefreshAccessTokenService &instance();

    QCoro::Task<bool> refreshToken() override;
    QCoro::Task<void> waitForRefresh() override;
    void startProactiveTimer() override;
    void stopProactiveTimer() override;

    bool isProactiveTimerActive() const { return m_proactiveTimer.isActive(); }
    std::chrono::milliseconds proactiveInterval() const { return m_interval; }
    // Tests only: a shorter interval than the 840 s of the product.
    void setProactiveIntervalForTests(std::chrono::milliseconds interval) { m_interval = interval; }

private:
    friend class AppServices;
    RefreshAccessTokenService();
    QCoro::Task<bool> performRefresh();
    QCoro::Task<void> onProactiveTimeout();

    QTimer m_proactiveTimer;
    std::chrono::milliseconds m_interval{840'000};
    std::optional<QFuture<bool>> m_inFlight;
};
