/*
 * Holds the forgot-password form's validity flag and sends its request. sendPasswordReset checks
 * the flag and loading(), then handleForgotPassword hands runRequest a coroutine that awaits the
 * service and shows the message from its answer.
 */
#include "features/auth/screens/forgot_password_screen_state.h"

#include <QPointer>

#include "features/auth/services/account_services.h"
#include "shared/utils/form_rules.h"

ForgotPasswordScreenState::ForgotPasswordScreenState(QObject *parent)
    : AuthPageState(parent), m_email(new TextController(this)),
      m_forgotPasswordService(std::make_shared<ForgotPasswordService>())
{
}

ForgotPasswordScreenState::~ForgotPasswordScreenState() = default;

QString ForgotPasswordScreenState::emailPattern() { return FormRules::emailPattern(); }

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
    QPointer<ForgotPasswordScreenState> self(this);
    // The address is copied at this moment, so editing the field during the request does not
    // change what is sent. The shared pointer keeps the service alive if the page is destroyed
    // meanwhile; self then turns null and the notification is skipped.
    return runRequest([self, service = m_forgotPasswordService, email = m_email->text()]() -> QCoro::Task<void> {
        const auto response = co_await service->forgotPassword(email);
        if (self)
            self->showNotification(response.data.message, NotificationType::Success);
    });
}
