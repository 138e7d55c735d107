import QtQuick
import Corvalen

// The bar above the media area: the upload button, the tab selector and the refresh button,
// whose icon turns in whole turns while the selected server's data is fetched again and comes
// to rest upright once the refresh has ended.
Item {
    id: bar

    // Whose tab the selector shows and whose refresh the refresh button runs.
    required property SelectedServerState server
    // 0 videos, 1 images, 2 audio.
    readonly property int selectedIndex: bar.server.tab
    readonly property alias refreshing: navigation.refreshing

    signal upload()
    signal tabSelected(int index)
    signal tabSecondaryTapUp(int index, point globalPosition)

    implicitHeight: 38.25

    ServerMediaNavigationBarState {
        id: navigation
        server: bar.server
        onRefreshingChanged: if (navigation.refreshing && spin.status !== AnimationController.Forward) spin.forward(0)
    }

    // One turn of the refresh icon; the next one starts only while the refresh still runs.
    AnimationController {
        id: spin
        objectName: "refreshSpin"
        duration: 450
        curve: Curves.easeInOut
        reverseCurve: Curves.easeInOut
        onCompleted: navigation.refreshing ? spin.forward(0) : spin.setValue(0)
    }

    Row {
        anchors.horizontalCenter: parent.horizontalCenter
        height: bar.height
        spacing: 10

        BarButton {
            objectName: "uploadButton"
            iconSource: "assets/icons/upload.svg"
            iconSize: 12.75
            onTapped: bar.upload()
        }

        MediaTabSelector {
            objectName: "tabSelector"
            width: Math.max(0, Math.min(263.5, bar.width - 2 * (38.25 + 10)))
            height: bar.height
            labels: ["Videos", "Images", "Audio"]
            selectedIndex: bar.selectedIndex
            onTabSelected: (index) => bar.tabSelected(index)
            onTabSecondaryTapUp: (index, globalPosition) => bar.tabSecondaryTapUp(index, globalPosition)
        }

        BarButton {
            objectName: "refreshButton"
            iconSource: "assets/icons/reload.svg"
            iconSize: 15.3
            iconRotation: spin.curved * 360
            onTapped: navigation.refresh()
        }
    }

    component BarButton: Rectangle {
        id: button

        property string iconSource
        property real iconSize
        property real iconRotation: 0

        signal tapped()

        width: 38.25
        height: 38.25
        color: AppTheme.panel
        radius: 8
        border.width: AppTheme.borderOutlineWidth
        border.color: AppTheme.borderOutlineColour

        AutoUnfocusInkWell {
            anchors.fill: parent
            borderRadius: 8
            focusHighlightDuration: 3000
            onTapped: button.tapped()

            TintedSvgIcon {
                objectName: "icon"
                anchors.centerIn: parent
                width: button.iconSize
                height: button.iconSize
                source: button.iconSource
                colour: "white"
                rotation: button.iconRotation
            }
        }
    }
}
