import QtQuick
import Corvalen

// One row of a CentralMenu's left column: an icon and a label in the row's colour, which is
// white when selected and secondary otherwise unless `colour` gives one.
AutoUnfocusInkWell {
    id: button

    property string iconPath
    property real iconSize: 18
    property string label
    property bool isSelected: false
    property color colour
    readonly property color targetColour: button.colour.valid ? button.colour : (button.isSelected ? "white" : AppTheme.secondary)
    property color shownColour: button.targetColour

    implicitHeight: 30
    borderRadius: 5
    focusHighlightDuration: 3000

    Behavior on shownColour {
        ColorAnimation { duration: 300; easing.type: Easing.BezierSpline; easing.bezierCurve: Curves.easeOutCubic }
    }

    Row {
        x: 10
        anchors.verticalCenter: parent.verticalCenter
        spacing: 10

        Item {
            width: 18
            height: 18
            anchors.verticalCenter: parent.verticalCenter

            TintedSvgIcon {
                anchors.centerIn: parent
                width: button.iconSize
                height: button.iconSize
                source: button.iconPath
                colour: button.shownColour
            }
        }

        AppText {
            objectName: "label"
            anchors.verticalCenter: parent.verticalCenter
            width: Math.max(0, button.width - 48)
            text: button.label
            color: button.shownColour
            font.pixelSize: 14
        }
    }
}
