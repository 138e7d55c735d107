pragma ComponentBehavior: Bound
import QtQuick
import Corvalen

// The frame of the large modal dialogs, 625 wide: the title and the tab rows with red action
// rows under them on the left, a hairline, the selected tab's content on the right, the close
// button, the in-place confirmation and the notification layer over it all. The opener places
// it (centred) in a dialog route; the close button closes that route.
CentralMenuState {
    id: menu

    screenHeight: AppFrame.overlayHost ? AppFrame.overlayHost.height : menu.Window.height
    naturalHeight: Math.max(leftColumn.implicitHeight, content.implicitHeight) + 40
    notificationOverlay: notificationLayer

    Rectangle {
        anchors.fill: parent
        radius: 12
        color: AppTheme.panel
        border.width: AppTheme.borderOutlineWidth
        border.color: AppTheme.borderOutlineColour

        // A click on the panel's own space stays in the dialog instead of reaching the barrier.
        MouseArea {
            anchors.fill: parent
            acceptedButtons: Qt.AllButtons
        }
    }

    Item {
        id: body
        anchors.fill: parent
        anchors.margins: 20

        Column {
            id: leftColumn
            width: 180
            spacing: 10

            AppText {
                objectName: "title"
                x: 10
                width: 170
                text: menu.title
                color: AppTheme.secondary
                font.pixelSize: 12
            }

            Item {
                id: rowStack
                width: 180
                height: rows.implicitHeight

                Hairline {
                    objectName: "rowsHairline"
                    visible: menu.hasTabButtons
                    vertical: false
                    y: menu.hairlineTop
                    width: 180
                    height: 1
                }

                Item {
                    id: pill
                    objectName: "pill"
                    width: 180
                    height: 30
                    y: menu.pillTop
                    property color colour: menu.pillColour

                    Behavior on y { NumberAnimation { duration: 300; easing.type: Easing.BezierSpline; easing.bezierCurve: Curves.easeOutCubic } }
                    Behavior on colour { ColorAnimation { duration: 300; easing.type: Easing.BezierSpline; easing.bezierCurve: Curves.easeOutCubic } }

                    BoxShadow {
                        anchors.fill: parent
                        radius: 5
                    }

                    Rectangle {
                        anchors.fill: parent
                        radius: 5
                        color: pill.colour
                    }
                }

                Column {
                    id: rows
                    width: 180

                    Repeater {
                        model: menu.tabs

                        LeftSidebarTabButton {
                            required property CentralMenuTab modelData
                            required property int index
                            objectName: "tabRow" + index
                            width: 180
                            // The tab objects may go before the rows when the dialog closes.
                            iconPath: modelData ? modelData.iconPath : ""
                            iconSize: modelData ? modelData.iconSize : 0
                            label: modelData ? modelData.label : ""
                            isSelected: index === menu.selectedTabIndex
                            onTapped: menu.selectTab(index)
                        }
                    }

                    Item {
                        visible: menu.hasTabButtons
                        width: 180
                        height: 21
                    }

                    Repeater {
                        model: menu.tabButtons

                        LeftSidebarTabButton {
                            id: actionRow
                            required property CentralMenuTabButton modelData
                            required property int index
                            readonly property int row: menu.tabs.length + index
                            objectName: "actionRow" + index
                            width: 180
                            iconPath: modelData ? modelData.iconPath : ""
                            iconSize: modelData ? modelData.iconSize : 0
                            label: modelData ? modelData.label : ""
                            colour: modelData ? modelData.textColour : "white"
                            onHoveredChanged: hovered ? menu.enterTabButton(actionRow.row) : menu.leaveTabButton(actionRow.row)
                            onTapped: menu.tapTabButton(actionRow.row)
                        }
                    }
                }
            }
        }

        Hairline {
            x: 200
            width: 1
            height: body.height
        }

        BoundLoader {
            id: content
            objectName: "tabContent"
            x: 221
            width: body.width - 221
            height: body.height
            sourceComponent: menu.selectedTab ? menu.selectedTab.content : null
        }
    }

    Item {
        objectName: "closeButton"
        x: menu.width - 19 - 16
        y: 19
        width: 16
        height: 16

        TintedSvgIcon {
            anchors.centerIn: parent
            width: 8.17
            height: 8.17
            source: "assets/icons/close.svg"
            colour: AppTheme.secondary
        }

        MouseArea {
            anchors.fill: parent
            cursorShape: Qt.PointingHandCursor
            onClicked: menu.closeDialog()
        }
    }

    ConfirmationOverlay {
        objectName: "confirmation"
        borderRadius: 12
        showing: menu.showingConfirmation
        message: menu.confirmMessage
        highlightedMessage: menu.confirmHighlightedMessage
        endMessage: menu.confirmEndMessage
        subMessage: menu.confirmSubMessage
        confirmText: "Yes"
        cancelText: "No"
        confirmEnabled: !menu.isConfirming
        loading: menu.isConfirming
        onConfirm: menu.pressConfirm()
        onCancel: menu.closeConfirmation()
    }

    // Bubbles of the contents lie here, over the confirmation too; it takes no pointer input.
    Item {
        id: notificationLayer
        objectName: "notificationLayer"
        anchors.fill: parent
    }
}
