#include "features/auth/screens/auth_page_state.h"

#include "features/auth/screens/auth_form_rules.h"
#include "features/auth/screens/auth_screen_state.h"

void AuthPageState::setLoading(bool loading)
{
    if (m_loading == loading)
        return;
    m_loading = loading;
    emit loadingChanged();
}

void AuthPageState::showNotification(const QString &message, NotificationType::Value type)
{
    if (AuthScreenState *screen = AuthScreenState::of(this))
        screen->showNotification(message, type);
}

void AuthPageState::showFailure(const HttpError &error)
{
    showNotification(AuthFormRules::failureText(error), NotificationType::Error);
}
