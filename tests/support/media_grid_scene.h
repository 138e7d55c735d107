#pragma once

#include <QByteArray>

// The media grid under the real dashboard state, wired as the server frame wires it, in a
// window of the given size, with the frame's overlay host for its menu. While the root's
// `holdCookie` is set, the grid gets no media cookie.
inline QByteArray mediaGridScene(int width, int height)
{
    return "Item {\n    width: " + QByteArray::number(width) + "; height: " + QByteArray::number(height) + R"(
    property bool holdCookie: false
    property alias dashboard: dashboard
    property alias content: content
    DashboardScreenState {
        id: dashboard
        anchors.fill: parent
        ServerMediaContent {
            id: content
            objectName: "content"
            anchors.fill: parent
            server: dashboard.selectedServer
            currentUserAvatar: dashboard.avatarSource
            mediaCookieHeader: parent.parent.holdCookie ? "" : dashboard.selectedServer.cookieHeader
            assetsCookieHeader: dashboard.assetsCookieHeader
        }
    }
    OverlayHost {
        id: overlays
        anchors.fill: parent
        Component.onCompleted: AppFrame.overlayHost = overlays
    }
})";
}
