import QtQuick
import Corvalen

// One showing of the user tab's menu in the overlay host: a barrier over everything that
// closes it on a click, and the "Copy Username" menu whose bottom-left corner sits 10 right of
// and 12 above the tab's top-left corner, fading and sliding up in.
Item {
    id: entry

    required property UserTabState tabState
    required property AnimationController controller
    required property Item target

    anchors.fill: parent

    MouseArea {
        objectName: "userMenuBarrier"
        anchors.fill: parent
        hoverEnabled: true
        acceptedButtons: Qt.LeftButton | Qt.RightButton
        onPressed: entry.tabState.hideMenu()
        onWheel: (wheel) => wheel.accepted = true
    }

    OverlayAnchor {
        target: entry.target
        targetAnchor: Qt.point(0, 0)
        followerAnchor: Qt.point(0, 1)
        offset: Qt.point(10, -12)
        visible: entry.target.visible && entry.target.width > 0
        width: menu.width
        height: menu.height

        OnClickMenu {
            id: menu
            objectName: "userMenu"
            inset: 3
            opacity: entry.controller.curved
            transform: Translate { y: 0.5 * menu.height * (1 - entry.controller.curved) }
            tabs: [
                OnClickMenuTab {
                    label: "Copy Username"
                    iconPath: "assets/icons/copy.svg"
                    iconSize: 10
                    fontSize: 11
                    height: 22
                    onTap: entry.tabState.copyUsername()
                }
            ]
        }
    }
}
