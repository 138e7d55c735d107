/*
 * Runs the refresh as a coroutine behind a busy flag. The flag is set before the reload starts and
 * cleared after it ends, whether it succeeded or threw.
 */
#include "features/dashboard/widgets/server_content/media/navigation/server_media_navigation_bar_state.h"

#include <QLoggingCategory>

#include "features/dashboard/screens/selected_server_state.h"
#include "shared/utils/unhandled_task.h"

Q_LOGGING_CATEGORY(lcMediaNavigation, "corvalen.dashboard.navigation")

void ServerMediaNavigationBarState::setServer(SelectedServerState *server)
{
    if (m_server == server)
        return;
    m_server = server;
    emit serverChanged();
}

void ServerMediaNavigationBarState::refresh()
{
    if (m_isRefreshing)
        return;
    setRefreshing(true);
    UnhandledTask::start(runRefresh());
}

QCoro::Task<void> ServerMediaNavigationBarState::runRefresh()
{
    // This object may be destroyed while the reload is awaited, so the guarded pointer is tested
    // before any member is touched again.
    QPointer<ServerMediaNavigationBarState> self(this);
    QPointer<SelectedServerState> server = m_server;
    try {
        if (server)
            co_await server->fetchSelectedServerData(false);
    } catch (...) {
        // A failure is only logged; control then falls through to clear the flag, so refreshing
        // can be tried again.
        qCDebug(lcMediaNavigation).noquote()
            << QStringLiteral("Failed to refresh server media: ") + UnhandledTask::describe(std::current_exception());
    }
    if (!self)
        co_return;
    setRefreshing(false);
}

void ServerMediaNavigationBarState::setRefreshing(bool refreshing)
{
    m_isRefreshing = refreshing;
    emit refreshingChanged();
}
