pragma ComponentBehavior: Bound
import QtQuick
import Corvalen

// The upload dialog's page: the "Media" menu with its one "Upload" tab, and the dialog's
// banner, which rises out of the card's top edge and clears 5 s after the last notice.
Item {
    id: page

    required property ServerMediaUploadRequest dialog

    objectName: "uploadDialogPage"
    anchors.fill: parent

    BannerNotificationState {
        id: notifications
        objectName: "uploadNotifications"
        clearDelay: 5000
    }

    NotificationBannerSlot {
        objectName: "uploadNotificationSlot"
        anchors.horizontalCenter: parent.horizontalCenter
        y: menu.y
        notifications: notifications
    }

    CentralMenu {
        id: menu
        objectName: "uploadMenu"
        anchors.centerIn: parent
        title: "Media"
        tabs: [
            CentralMenuTab {
                label: "Upload"
                iconPath: "assets/icons/upload.svg"
                content: Component {
                    UploadTabContent {
                        serverId: page.dialog.serverId
                        storageChangedAction: page.dialog.storageChangedAction
                        onNotificationRequested: (message, type) => notifications.show(message, type)
                        onUploaded: (mediaContext, mediaId) => { menu.closeDialog(); page.dialog.uploadedAction(mediaContext, mediaId) }
                    }
                }
            }
        ]
    }
}
