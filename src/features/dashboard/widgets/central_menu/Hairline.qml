import QtQuick
import Corvalen

// A 1-pixel line along the item's left edge (vertical) or top edge (horizontal), not smoothed.
Item {
    id: hairline

    property bool vertical: true
    property color colour: AppTheme.outline

    Rectangle {
        width: hairline.vertical ? 1 : hairline.width
        height: hairline.vertical ? hairline.height : 1
        color: hairline.colour
        antialiasing: false
    }
}
