/*
 * Runs a page's request and turns its outcome into page state: loading goes up, the request is
 * awaited, an HttpError becomes a notification on the enclosing screen, and loading comes down.
 */
#include "features/auth/screens/auth_page_state.h"

#include "features/auth/screens/auth_form_rules.h"
#include "features/auth/screens/auth_screen_state.h"
#include "shared/services/http/http_error.h"
#include "shared/utils/uncaught_error.h"

#include <QPointer>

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

// request is taken by value, so the callable and its captures live until the coroutine ends.
QCoro::Task<void> AuthPageState::runRequest(std::function<QCoro::Task<void>()> request)
{
    setLoading(true);
    // Tells after the wait whether the page still exists, before any member is used.
    QPointer<AuthPageState> self(this);
    try {
        co_await request();
    } catch (const HttpError &error) {
        if (self)
            showFailure(error);
    } catch (...) {
        reportUncaughtError(std::current_exception());
    }
    if (self)
        setLoading(false);
}
