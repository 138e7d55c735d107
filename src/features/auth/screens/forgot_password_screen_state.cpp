#include "features/auth/screens/forgot_password_screen_state.h"

#include <QPointer>

#include "features/auth/screens/auth_form_rules.h"
#include "features/auth/services/account_services.h"
#include "shared/services/http/http_error.h"
#include "shared/utils/uncaught_error.h"

ForgotPasswordScreenState::ForgotPasswordScreenState(QObject *parent)
    : AuthPageState(parent), m_email(new TextController(this)),
      m_forgotPasswordService(std::make_shared<ForgotPasswordService>())
{
}

ForgotPasswordScreenState::~ForgotPasswordScreenState() = default;

QString ForgotPasswordScreenState::emailPattern() { return AuthFormRules::emailPattern(); }

void ForgotPasswordScreenState::setEmailValid(bool valid)
{
    if (m_emailValid == valid)
        return;
    m_emailValid = valid;
    emit emailValidChanged();
}

void ForgotPasswordScreenState::sendPasswordReset()
{
    if (m_emailValid && !loading())
        handleForgotPassword();
}

QCoro::Task<void> ForgotPasswordScreenState::handleForgotPassword()
{
    setLoading(true);
    QPointer<ForgotPasswordScreenState> self(this);
    const std::shared_ptr<ForgotPasswordService> service = m_forgotPasswordService;
    try {
        const auto response = co_await service->forgotPassword(m_email->text());
        if (!self)
            co_return;
        showNotification(response.data.message, NotificationType::Success);
    } catch (const HttpError &error) {
        if (self)
            showFailure(error);
    } catch (...) {
        reportUncaughtError(std::current_exception());
    }
    if (self)
        setLoading(false);
}
