import QtQuick
import Corvalen

// The bar above the media area: the upload button, the tab selector and the refresh button.
// This form reports presses and tab clicks; the bar's own look comes with the media browser.
Item {
    id: bar

    // 0 videos, 1 images, 2 audio.
    property int selectedTab: 0

    signal uploadRequested()
    // The dashboard's reload of the selected server's data, keeping what is shown.
    signal refreshRequested()
    signal tabSelected(int index)
    signal tabSecondaryTapped(int index, point globalPosition)

    Row {
        anchors.verticalCenter: parent.verticalCenter
        spacing: 10

        BarButton {
            objectName: "uploadButton"
            label: "Upload"
            onPressed: bar.uploadRequested()
        }

        Repeater {
            model: ["Videos", "Images", "Audio"]

            // Qt 6.4's linter flags this file's ids inside a component; they resolve in this file's context.
            // qmllint disable unqualified
            BarButton {
                required property string modelData
                required property int index
                objectName: "mediaTab" + index
                label: modelData
                selected: index === bar.selectedTab
                onPressed: bar.tabSelected(index)
                onSecondaryPressed: (globalPosition) => bar.tabSecondaryTapped(index, globalPosition)
            }
            // qmllint enable unqualified
        }

        BarButton {
            objectName: "refreshButton"
            label: "Refresh"
            onPressed: bar.refreshRequested()
        }
    }

    component BarButton: Rectangle {
        id: button

        property string label
        property bool selected: false

        signal pressed()
        signal secondaryPressed(point globalPosition)

        width: buttonText.implicitWidth + 20
        height: 38.25
        radius: 5
        color: button.selected ? AppTheme.outline : AppTheme.panel

        AppText {
            id: buttonText
            anchors.centerIn: parent
            text: button.label
            color: button.selected ? "white" : AppTheme.secondary
            font.pixelSize: 12
            font.weight: 325
        }

        MouseArea {
            id: area
            anchors.fill: parent
            acceptedButtons: Qt.LeftButton | Qt.RightButton
            cursorShape: Qt.PointingHandCursor
            onClicked: (mouse) => mouse.button === Qt.RightButton ? button.secondaryPressed(area.mapToGlobal(mouse.x, mouse.y)) : button.pressed()
        }
    }
}
