#pragma once

#include <QQuickItem>
#include <QQuickView>
#include <QTest>

#include <memory>

#include "features/dashboard/screens/dashboard_screen_state.h"
#include "features/dashboard/screens/selected_server_state.h"
#include "features/dashboard/utils/new_media/new_media_tracker.h"
#include "features/dashboard/widgets/server_content/right_sidebar/server_settings_dialog_state.h"
#include "features/dashboard/widgets/server_content/right_sidebar/server_title_state.h"
#include "shared/services/early_key_dispatcher.h"
#include "shared/services/images/image_loader.h"
#include "support/await_task.h"
#include "support/shown_qml_view.h"
#include "support/visual_tree.h"

// The dashboard screen and the frame's overlay host in a window of 1280 x 720 at zoom 1,
// inside the repaint boundary, as the main window holds them.
inline const char *const kDashboardScene = R"(WindowContentScaleScope {
    width: 1280; height: 720
    factor: 1
    AppRepaintBoundary {
        anchors.fill: parent
        DashboardScreen { id: screen; anchors.fill: parent }
        OverlayHost {
            id: overlays
            objectName: "overlayHost"
            anchors.fill: parent
            backdrop: screen
            Component.onCompleted: AppFrame.overlayHost = overlays
        }
    }
})";

inline DashboardScreenState *dashboardOf(const QQuickView &view)
{
    return qobject_cast<DashboardScreenState *>(findItemBelow(view.contentItem(), QStringLiteral("dashboardScreen")));
}

// The dashboard shown, taking early keys as start-up makes the main window take them, once the
// user, the server list and the seen-media record are loaded; null when it gets no further.
inline std::unique_ptr<QQuickView> showDashboard()
{
    auto view = showQmlView(kDashboardScene);
    if (!view)
        return nullptr;
    EarlyKeyDispatcher::instance().install(view.get());
    DashboardScreenState *dashboard = dashboardOf(*view);
    const bool loaded = dashboard && QTest::qWaitFor([dashboard] {
        return dashboard->hasUser() && !dashboard->serversLoading() && dashboard->newMediaTracker().isLoaded();
    });
    if (!loaded) {
        EarlyKeyDispatcher::instance().install(nullptr);
        return nullptr;
    }
    return view;
}

// A test's dashboard ended: the early keys let go, the seen-media record written, the window
// closed and every picture download over, so the next test starts from nothing in flight.
inline void closeDashboard(std::unique_ptr<QQuickView> &view)
{
    EarlyKeyDispatcher::instance().install(nullptr);
    if (DashboardScreenState *dashboard = view ? dashboardOf(*view) : nullptr)
        awaitTask(dashboard->newMediaTracker().flush());
    view.reset();
    QTRY_COMPARE_WITH_TIMEOUT(ImageLoader::downloadsInFlight(), 0, 30000);
}

// Server Settings of `serverId` (selected first unless it is), opened once the server's media
// are loaded and used once it has faded in; null when it does not get there.
inline ServerSettingsDialogState *openServerSettings(DashboardScreenState *dashboard, const QString &serverId)
{
    if (dashboard->selectedServerIdText() != serverId)
        dashboard->selectServer(serverId);
    if (!QTest::qWaitFor([dashboard] { return dashboard->serverTitleKey()->currentState() && !dashboard->selectedServer()->mediaLoading(); }))
        return nullptr;
    ServerSettingsDialogState *dialog = dashboard->serverTitleKey()->currentState()->openServerSettings(dashboard);
    QObject *route = dialog ? dialog->route() : nullptr;
    if (!route || !QTest::qWaitFor([route] { return route->property("t").toReal() == 1.0; }))
        return nullptr;
    return dialog;
}

// The dialog's panel, under which its tabs are found.
inline QQuickItem *serverSettingsPage(const ServerSettingsDialogState *dialog)
{
    return dialog && dialog->route() ? dialog->route()->property("dialogItem").value<QQuickItem *>() : nullptr;
}
