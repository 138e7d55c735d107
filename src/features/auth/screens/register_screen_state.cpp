#include "features/auth/screens/register_screen_state.h"

#include <QPointer>

#include "features/auth/screens/auth_form_rules.h"
#include "features/auth/services/account_services.h"
#include "shared/services/http/http_error.h"
#include "shared/utils/uncaught_error.h"

RegisterScreenState::RegisterScreenState(QObject *parent)
    : AuthPageState(parent), m_email(new TextController(this)), m_username(new TextController(this)),
      m_password(new TextController(this)), m_confirmation(new TextController(this)),
      m_registerService(std::make_shared<RegisterService>())
{
    connect(m_password, &TextController::textChanged, this,
            [this] { setConfirmationValid(matchesPassword(m_confirmation->text())); });
}

RegisterScreenState::~RegisterScreenState() = default;

QString RegisterScreenState::emailPattern() { return AuthFormRules::emailPattern(); }
QString RegisterScreenState::usernamePattern() { return AuthFormRules::usernamePattern(); }
QString RegisterScreenState::passwordPattern() { return AuthFormRules::passwordPattern(); }

void RegisterScreenState::setFlag(bool &flag, bool valid)
{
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
    setLoading(true);
    QPointer<RegisterScreenState> self(this);
    const std::shared_ptr<RegisterService> service = m_registerService;
    try {
        const auto response = co_await service->registerAccount(m_email->text(), m_password->text(), m_username->text());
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
