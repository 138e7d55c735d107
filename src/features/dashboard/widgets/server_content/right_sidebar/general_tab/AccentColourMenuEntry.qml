import QtQuick
import Corvalen

// The accent colour menu's overlay entry: a barrier over the whole window that closes the
// menu with a revert, and the picker in a menu frame 10 px right of the swatch, moved up so
// that it ends 10 px above the overlay's bottom, fading with the entry's controller.
Item {
    id: entry

    required property ServerSettingsGeneralTabContentState tabState
    required property AnimationController controller
    required property Item swatch

    objectName: "accentColourMenuEntry"
    anchors.fill: parent

    MouseArea {
        objectName: "accentMenuBarrier"
        anchors.fill: parent
        acceptedButtons: Qt.LeftButton | Qt.RightButton
        hoverEnabled: true
        onClicked: entry.tabState.closeAccentColourMenu(true)
        onWheel: (wheel) => wheel.accepted = true
    }

    OverlayAnchor {
        id: anchor
        target: entry.swatch
        targetAnchor: Qt.point(1, 0)
        followerAnchor: Qt.point(0, 0)
        offset: Qt.point(10, 0)
        width: frame.width
        height: frame.height
        // Not drawn while the swatch is scrolled out of the tab.
        visible: entry.swatch !== null && entry.swatch.visible && entry.tabState.swatchOnScreen(entry.swatch, anchor.y)

        Item {
            id: frame
            objectName: "accentMenuFrame"
            y: entry.tabState.menuShiftFor(anchor.y, frame.height, entry.height)
            width: picker.width + 20
            height: picker.height + 20
            opacity: entry.controller.curved

            BoxShadow {
                anchors.fill: parent
                radius: 5
            }
            Rectangle {
                anchors.fill: parent
                radius: 5
                color: AppTheme.panel
                border.width: AppTheme.borderOutlineWidth
                border.color: AppTheme.borderOutlineColour
            }
            // Clicks on the frame stay in it.
            MouseArea {
                anchors.fill: parent
                acceptedButtons: Qt.LeftButton | Qt.RightButton
            }

            ServerAccentColourMenu {
                id: picker
                x: 10
                y: 10
                accentColour: entry.tabState.currentAccentColour
                isSaving: entry.tabState.isSavingAccentColour
                onPreviewed: (hex) => entry.tabState.previewAccentColour(hex)
                onResetRequested: entry.tabState.resetAccentSwatch()
                onSavePressed: (hex) => entry.tabState.saveAccentColour(hex)
            }
        }
    }
}
