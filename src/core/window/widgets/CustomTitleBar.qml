import QtQuick
import Corvalen

// The window's own title bar: drag to move, double click to maximize or restore, the
// add-server button while the dashboard is shown, the icon and name, the update button and
// the caption buttons. In full screen it takes no space.
Item {
    id: bar

    readonly property bool dashboardVisible: AppFrame.dashboardVisible

    implicitHeight: AppFrame.fullScreen ? 0 : 32
    visible: !AppFrame.fullScreen

    Rectangle {
        anchors.fill: parent
        color: AppTheme.panel
    }

    Rectangle {
        anchors.bottom: parent.bottom
        width: parent.width
        height: AppTheme.borderOutlineWidth
        color: AppTheme.borderOutlineColour
    }

    MouseArea {
        id: dragArea
        objectName: "dragArea"

        property point pressedAt

        anchors.fill: parent
        onPressed: (mouse) => pressedAt = Qt.point(mouse.x, mouse.y)
        onPositionChanged: (mouse) => {
            if (pressed && Math.hypot(mouse.x - pressedAt.x, mouse.y - pressedAt.y) >= Qt.styleHints.startDragDistance)
                WindowControls.startMove()
        }
        onDoubleClicked: WindowControls.toggleMaximize()
    }

    AddServerButton {
        objectName: "addServerButton"
        x: 10
        anchors.verticalCenter: parent.verticalCenter
        opacity: bar.dashboardVisible ? 1 : 0
        enabled: bar.dashboardVisible
        onTap: WindowControls.addServer()

        Behavior on opacity {
            NumberAnimation { duration: 300 }
        }
    }

    Row {
        anchors.centerIn: parent
        spacing: 8

        ResourceImage {
            width: 18
            height: 18
            anchors.verticalCenter: parent.verticalCenter
            source: "qrc:/assets/images/app_icon.png"
            sourceSize.width: 36
            sourceSize.height: 36
        }

        Text {
            anchors.verticalCenter: parent.verticalCenter
            text: "Corvalen"
            color: "white"
            font.family: "Lexend"
            font.pixelSize: 13
            font.weight: 325
            font.letterSpacing: 0.1
        }
    }

    Row {
        anchors.right: parent.right
        height: parent.height

        UpdateButton {
            anchors.verticalCenter: parent.verticalCenter
        }

        CaptionButtons {
            height: parent.height
        }
    }
}
