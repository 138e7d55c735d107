import QtQuick
import Corvalen

// One page of the sign-in screen, centred in its part of the row, with its banner slot at the
// top edge of the page's panel, behind the panel.
Item {
    id: slot

    required property BannerNotificationState banner
    default property alias page: centre.data

    NotificationBannerSlot {
        objectName: "bannerSlot"
        notifications: slot.banner
        anchors.horizontalCenter: centre.horizontalCenter
        y: centre.y
    }

    Item {
        id: centre
        anchors.centerIn: parent
        width: childrenRect.width
        height: childrenRect.height
    }
}
