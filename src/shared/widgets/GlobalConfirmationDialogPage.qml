import QtQuick
import Corvalen

// The page of the modal confirmation: the card centred in the window on a transparent surface.
Item {
    id: page

    required property GlobalConfirmationDialog dialog

    objectName: "confirmationDialogPage"
    anchors.fill: parent

    Component.onCompleted: dialog.pageBuilt(page)

    ConfirmationCard {
        objectName: "confirmationCard"
        anchors.centerIn: parent
        message: page.dialog.message
        highlightedMessage: page.dialog.highlightedMessage
        endMessage: page.dialog.endMessage
        subMessage: page.dialog.subMessage
        confirmText: "Yes"
        cancelText: "No"
        confirmEnabled: !page.dialog.busy
        loading: page.dialog.busy
        onConfirm: page.dialog.confirm()
        onCancel: page.dialog.cancel()
    }
}
