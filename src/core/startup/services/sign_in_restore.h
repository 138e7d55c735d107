#pragma once

#include <QCoroTask>

class SecureStorage;

// Restores the previous sign-in at start-up: refreshes the access token when the jar holds a
// "refresh_token" cookie for the refresh URL. Otherwise, or when the refresh fails, removes
// the stored token, the assets cookie keys and every cookie, and stops the proactive timer.
class SignInRestore
{
public:
    static QCoro::Task<bool> run(SecureStorage &store);
    // Whether the jar holds a session to renew: what run() tries first.
    static QCoro::Task<bool> hasStoredSession();
};
