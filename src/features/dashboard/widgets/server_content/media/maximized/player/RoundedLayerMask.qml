import QtQuick
import Qt5Compat.GraphicalEffects

// A layer effect that clips its item to rounded corners.
OpacityMask {
    id: mask

    property real cornerRadius: 12

    maskSource: Rectangle {
        width: mask.width
        height: mask.height
        radius: mask.cornerRadius
    }
}
