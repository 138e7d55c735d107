#pragma once

#include <QQuickItem>
#include <QQuickView>
#include <QTest>

#include <memory>

#include "features/dashboard/screens/dashboard_screen_state.h"
#include "features/dashboard/utils/new_media/new_media_tracker.h"
#include "support/shown_qml_view.h"
#include "support/visual_tree.h"

// The server frame under the real dashboard state, wired as the dashboard screen wires it.
inline const char *const kServerFrameScene = R"(Item {
    width: 1100; height: 720
    property alias dashboard: dashboard
    property alias frame: frame
    DashboardScreenState {
        id: dashboard
        anchors.fill: parent
        ServerContent {
            id: frame
            anchors.fill: parent
            server: dashboard.selectedServer
            onTabChangeRequested: (tab) => dashboard.changeTab(tab)
            onMediaUploaded: (serverId, mediaContext, mediaId) => dashboard.mediaUploaded(serverId, mediaContext, mediaId)
            onStorageRefreshRequested: (serverId) => dashboard.storageChanged(serverId)
        }
    }
    OverlayHost {
        id: overlays
        anchors.fill: parent
        Component.onCompleted: AppFrame.overlayHost = overlays
    }
})";


inline DashboardScreenState *serverFrameDashboard(const QQuickView &view)
{
    return view.rootObject()->property("dashboard").value<DashboardScreenState *>();
}

// The server frame shown with `serverId` selected, once its media, its storage and the
// navigation bar are there; null when the scene does not show or never gets that far.
inline std::unique_ptr<QQuickView> showServerFrame(const QString &serverId)
{
    auto view = showQmlView(kServerFrameScene);
    if (!view)
        return nullptr;
    DashboardScreenState *dashboard = serverFrameDashboard(*view);
    if (!QTest::qWaitFor([dashboard] { return !dashboard->serversLoading() && dashboard->newMediaTracker().isLoaded(); }))
        return nullptr;
    dashboard->selectServer(serverId);
    const bool ready = QTest::qWaitFor([&view, dashboard] {
        const SelectedServerState *server = dashboard->selectedServer();
        return server->hasTabMedia() && !server->mediaLoading() && server->hasStorage()
               && findItemBelow(view->contentItem(), QStringLiteral("navigationBar"));
    });
    return ready ? std::move(view) : nullptr;
}
