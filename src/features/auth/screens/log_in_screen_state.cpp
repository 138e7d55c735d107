#include "features/auth/screens/log_in_screen_state.h"

#include <QPointer>
#include <stdexcept>

#include "core/frame/app_navigator.h"
#include "features/auth/screens/auth_form_rules.h"
#include "features/auth/services/account_services.h"
#include "features/auth/services/refresh_access_token_service.h"
#include "shared/services/http/http_error.h"
#include "shared/services/secure_storage.h"
#include "shared/utils/uncaught_error.h"

LogInScreenState::LogInScreenState(QObject *parent)
    : AuthPageState(parent), m_email(new TextController(this)), m_password(new TextController(this)),
      m_logInService(std::make_shared<LogInService>())
{
}

LogInScreenState::~LogInScreenState() = default;

QString LogInScreenState::emailPattern() { return AuthFormRules::emailPattern(); }

void LogInScreenState::setEmailValid(bool valid)
{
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
    setLoading(true);
    QPointer<LogInScreenState> self(this);
    // The request outlives the page when the page goes first.
    const std::shared_ptr<LogInService> service = m_logInService;
    try {
        const auto response = co_await service->logIn(m_email->text(), m_password->text());
        if (!self)
            co_return;
        if (!response.data.data)
            throw std::runtime_error("Log in succeeded but access token is null.");
        co_await SecureStorage::instance().write(QStringLiteral("access_token"), response.data.data->accessToken);
        RefreshAccessTokenService::instance().startProactiveTimer();
        if (!self)
            co_return;
        AppNavigator::instance().replaceScreen(AppNavigator::Dashboard);
    } catch (const HttpError &error) {
        if (self)
            showFailure(error);
    } catch (...) {
        reportUncaughtError(std::current_exception());
    }
    if (self)
        setLoading(false);
}
