#include <QPointer>
#include <QQuickWindow>

#include "core/frame/app_navigator.h"
#include "features/dashboard/screens/dashboard_screen.h"
#include "features/dashboard/screens/dashboard_screen_state.h"
#include "features/dashboard/utils/new_media/new_media_tracker.h"
#include "shared/services/api_client.h"
#include "shared/services/cookies/persistent_cookie_jar.h"
#include "shared/services/images/image_loader.h"
#include "shared/services/secure_storage.h"
#include "shared/services/token_refresher.h"

// Local only: nothing goes to the service. Each step ends before the next begins, and a failing
// step stops the rest and reaches the caller with the dashboard still shown.
QCoro::Task<void> DashboardScreenState::handleLogOut()
{
    QPointer<DashboardScreenState> self(this);
    // From here on the cookie lifecycles store nothing, so no signed cookie outlives the deletes.
    m_loggingOut = true;
    DashboardScreen::isVisibleNotifier().setValue(false);
    const std::shared_ptr<NewMediaTracker> tracker = m_tracker;
    SecureStorage *store = &m_store;
    // Stopped first: a proactive refresh that started during the deletes could store a new
    // token after its removal.
    TokenRefresher &refresh = ApiClient::tokenRefresher();
    refresh.stopProactiveTimer();
    try {
        co_await tracker->flush();
        // A refresh in flight would store its new token and refresh cookie after the deletes.
        co_await refresh.waitForRefresh();
        co_await store->remove(QStringLiteral("access_token"));
        co_await store->remove(assetsCookieHeaderKey);
        co_await store->remove(assetsCookieExpirationKey);
        if (PersistentCookieJar *jar = ApiClient::cookieJar())
            co_await jar->deleteAll();
        // Again: the refresh joined above arms it when it ends.
        refresh.stopProactiveTimer();
    } catch (...) {
        // The user stays signed in: the token and the cookies are renewed and stored again.
        refresh.startProactiveTimer();
        if (self)
            m_loggingOut = false;
        throw;
    }
    ImageLoader::clear();
    if (!self)
        co_return;
    QQuickWindow *shown = window();
    if (!shown)
        co_return;
    connect(shown, &QQuickWindow::frameSwapped, this, [self] {
        if (self)
            AppNavigator::instance().replaceScreen(AppNavigator::Screen::Auth);
    }, static_cast<Qt::ConnectionType>(Qt::QueuedConnection | Qt::SingleShotConnection));
    shown->update();
}
