/*
 * Keeps the four validity flags of the register form and sends the registration. The flags change
 * through setFlag, whose validityChanged also announces canRegister; registerAccount tests that
 * and loading() before handleRegister starts the request.
 */
#include "features/auth/screens/register_screen_state.h"

#include <QPointer>

#include "features/auth/services/account_services.h"
#include "shared/utils/form_rules.h"

RegisterScreenState::RegisterScreenState(QObject *parent)
    : AuthPageState(parent), m_email(new TextController(this)), m_username(new TextController(this)),
      m_password(new TextController(this)), m_confirmation(new TextController(this)),
      m_registerService(std::make_shared<RegisterService>())
{
    // The confirmation's own text does not change when the password is edited, so its flag is
    // recomputed here. If both read "abc1" and the password becomes "abc12", the flag drops to
    // false. Two empty texts count as equal, which leaves it to the password's own flag to hold
    // the form back.
    connect(m_password, &TextController::textChanged, this,
            [this] { setConfirmationValid(matchesPassword(m_confirmation->text())); });
}

RegisterScreenState::~RegisterScreenState() = default;

QString RegisterScreenState::emailPattern() { return FormRules::emailPattern(); }
QString RegisterScreenState::usernamePattern() { return FormRules::usernamePattern(); }
QString RegisterScreenState::passwordPattern() { return FormRules::passwordPattern(); }

void RegisterScreenState::setFlag(bool &flag, bool valid)
{
    // An unchanged value emits nothing, so bindings on validityChanged are not evaluated again for
    // it.
    if (flag == valid)
        return;
    flag = valid;
    emit validityChanged();
}

bool RegisterScreenState::matchesPassword(const QString &confirmation) const
{
    return confirmation == m_password->text();
}

void RegisterScreenState::registerAccount()
{
    if (canRegister() && !loading())
        handleRegister();
}

QCoro::Task<void> RegisterScreenState::handleRegister()
{
    QPointer<RegisterScreenState> self(this);
    // The texts are copied now, so edits made while the request runs do not reach it.
    return runRequest([self, service = m_registerService, email = m_email->text(), password = m_password->text(),
                         username = m_username->text()]() -> QCoro::Task<void> {
        const auto response = co_await service->registerAccount(email, password, username);
        if (self)
            self->showNotification(response.data.message, NotificationType::Success);
    });
}
