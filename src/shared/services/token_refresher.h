#pragma once

#include <QCoroTask>

// Renews the access token: what the HTTP layer, the sign-in restore and the log-out need of the
// sign-in feature, which sits above them and hands its refresher in at start-up.
class TokenRefresher
{
public:
    // True when a new access token was stored.
    virtual QCoro::Task<bool> refreshToken() = 0;
    // Ends when the refresh in flight, if any, has ended; starts none.
    virtual QCoro::Task<void> waitForRefresh() = 0;
    virtual void startProactiveTimer() = 0;
    virtual void stopProactiveTimer() = 0;

protected:
    ~TokenRefresher() = default;
};
