/*
 * Tracks whether the two log-in fields are valid and runs the log-in. The flags feed canLogIn(),
 * which logIn() tests together with loading() before handleLogIn passes its coroutine to
 * runRequest. That coroutine awaits the service, stores the token, starts the refresh timer and
 * then changes the screen, in that order.
 */
#include "features/auth/screens/log_in_screen_state.h"

#include <QPointer>
#include <stdexcept>

#include "core/frame/app_navigator.h"
#include "features/auth/services/account_services.h"
#include "features/auth/services/refresh_access_token_service.h"
#include "shared/services/secure_storage.h"
#include "shared/utils/form_rules.h"

LogInScreenState::LogInScreenState(QObject *parent)
    : AuthPageState(parent), m_email(new TextController(this)), m_password(new TextController(this)),
      m_logInService(std::make_shared<LogInService>())
{
}

LogInScreenState::~LogInScreenState() = default;

QString LogInScreenState::emailPattern() { return FormRules::emailPattern(); }

void LogInScreenState::setEmailValid(bool valid)
{
    // The old result is taken before the flag changes, so canLogInChanged fires only on a real
    // flip. With the password invalid, a newly valid e-mail leaves canLogIn() false and emits
    // validityChanged alone.
    const bool could = canLogIn();
    m_emailValid = valid;
    emit validityChanged();
    if (could != canLogIn())
        emit canLogInChanged();
}

void LogInScreenState::setPasswordValid(bool valid)
{
    const bool could = canLogIn();
    m_passwordValid = valid;
    emit validityChanged();
    if (could != canLogIn())
        emit canLogInChanged();
}

void LogInScreenState::logIn()
{
    if (canLogIn() && !loading())
        handleLogIn();
}

QCoro::Task<void> LogInScreenState::handleLogIn()
{
    QPointer<LogInScreenState> self(this);
    return runRequest([self, service = m_logInService, email = m_email->text(),
                         password = m_password->text()]() -> QCoro::Task<void> {
        const auto response = co_await service->logIn(email, password);
        // A page destroyed during the request ends the log-in here, before a token is stored.
        if (!self)
            co_return;
        if (!response.data.data)
            throw std::runtime_error("Log in succeeded but access token is null.");
        co_await SecureStorage::instance().write(QStringLiteral("access_token"), response.data.data->accessToken);
        RefreshAccessTokenService::instance().startProactiveTimer();
        // The write above suspends too, so the page is checked again. If it has gone by now, the
        // token stays stored and the timer runs; only the navigation is skipped.
        if (self)
            AppNavigator::instance().replaceScreen(AppNavigator::Dashboard);
    });
}
