import QtQuick
import Corvalen

// The options menu of a member or banned-user card, an entry of the overlay host: a barrier
// over the whole host that closes it (Escape is not the barrier's), the menu at `at`, fading
// with the dialog's route, and Escape taken ahead of the dialog, which stays open.
Item {
    id: entry

    // The pointer and the card's right edge, in host coordinates.
    property point pointer
    property real rightLimit
    // Always to the left of the pointer (the bans menu), else only when it would pass rightLimit.
    property bool alwaysLeft: false
    // The route that holds the card; null outside a dialog.
    property ModalRoute route: null
    property alias tabs: menu.tabs
    readonly property alias menu: menu
    readonly property point at: entry.alwaysLeft
                                ? ServerSettingsPlacement.bannedUserMenuPosition(entry.pointer, Qt.size(menu.width, menu.height))
                                : ServerSettingsPlacement.memberMenuPosition(entry.pointer, entry.rightLimit, Qt.size(menu.width, menu.height))

    signal closeRequested()

    anchors.fill: parent
    opacity: entry.route ? entry.route.t : 1

    ContextMenuBarrier {
        anchors.fill: parent
        onDismiss: entry.closeRequested()
    }

    OnClickMenu {
        id: menu
        objectName: "cardOptionsMenu"
        x: entry.at.x
        y: entry.at.y
        inset: 3
    }

    OptionsMenuEscape {
        onEscapePressed: entry.closeRequested()
    }
}
