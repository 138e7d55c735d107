import QtQuick
import Corvalen

// The panel of a sign-in page: 625 wide, as tall as its column, outlined, rounded and shadowed.
Item {
    id: panel

    default property alias content: column.data
    readonly property real padding: 28

    width: 625
    height: column.implicitHeight + 2 * padding

    BoxShadow {
        anchors.fill: parent
        radius: 12
    }

    Rectangle {
        anchors.fill: parent
        radius: 12
        color: AppTheme.panel
        border.width: AppTheme.borderOutlineWidth
        border.color: AppTheme.borderOutlineColour
    }

    Column {
        id: column
        x: panel.padding
        y: panel.padding
        width: panel.width - 2 * panel.padding
    }
}
