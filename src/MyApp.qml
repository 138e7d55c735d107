import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Corvalen

// The frame around every screen, from the outside in: the eyedropper's capture boundary, the
// window colour, the zoom scaler (applied only while the dashboard is shown) and a column of
// the title bar above the current screen. Pop-ups and dialogs float inside the zoomed area.
Item {
    id: app

    property real initialZoom: 1.0

    // Named by its file, so it compiles when it is first shown: the sign-in screen does not
    // carry the dashboard's types, modules and plug-ins. A text, as the stack takes no url.
    readonly property string dashboardScreen: Qt.resolvedUrl("features/dashboard/screens/DashboardScreen.qml")

    anchors.fill: parent

    AppRepaintBoundary {
        id: boundary
        objectName: "appRepaintBoundary"
        anchors.fill: parent

        Rectangle {
            anchors.fill: parent
            color: AppTheme.window
        }

        WindowContentScaler {
            id: scaler
            objectName: "windowContentScaler"
            anchors.fill: parent
            initialScale: app.initialZoom
            zoomEnabled: AppFrame.dashboardVisible

            Item {
                id: base
                anchors.fill: parent

                ColumnLayout {
                    anchors.fill: parent
                    spacing: 0

                    CustomTitleBar {
                        objectName: "customTitleBar"
                        Layout.fillWidth: true
                        Layout.preferredHeight: implicitHeight
                    }

                    StackView {
                        id: screens
                        objectName: "screens"
                        Layout.fillWidth: true
                        Layout.fillHeight: true
                        focus: true
                        initialItem: AppNavigator.screen === AppNavigator.Dashboard ? app.dashboardScreen : authScreen

                        replaceEnter: Transition {
                            NumberAnimation { property: "opacity"; from: 0; to: 1; duration: 300 }
                        }
                        replaceExit: Transition {
                            PauseAnimation { duration: 300 }
                        }

                        Connections {
                            target: AppNavigator
                            function onScreenChanged() {
                                overlays.clearRoutes()
                                screens.replace(null, AppNavigator.screen === AppNavigator.Dashboard ? app.dashboardScreen : authScreen)
                            }
                        }
                    }
                }
            }

            OverlayHost {
                id: overlays
                objectName: "overlayHost"
                anchors.fill: parent
                backdrop: base
                contentArea: screens
                Component.onCompleted: AppFrame.overlayHost = overlays
            }
        }
    }

    WindowEdgeGrips {
        anchors.fill: parent
    }

    Component {
        id: authScreen
        AuthScreen {}
    }
}
