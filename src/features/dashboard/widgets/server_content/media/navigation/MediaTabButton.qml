import QtQuick
import Corvalen

// One segment of the tab selector: its label, white while selected and grey otherwise.
AutoUnfocusInkWell {
    id: button

    property string label
    property bool isSelected: false

    borderRadius: 12
    focusHighlightDuration: 3000

    AppText {
        id: text
        objectName: "label"
        anchors.centerIn: parent
        text: button.label
        elide: Text.ElideNone
        // 10.2 px: a pixel size is whole, so 10 px drawn 1.02 times as large.
        font.pixelSize: 10
        font.weight: 325
        font.letterSpacing: 0.1
        color: button.isSelected ? "white" : AppTheme.secondary
        // A narrow segment scales the label down rather than wrapping or cutting it.
        scale: text.implicitWidth > 0 ? Math.min(1.02, button.width / text.implicitWidth) : 1.02
        Behavior on color {
            ColorAnimation { duration: 300; easing.type: Easing.BezierSpline; easing.bezierCurve: Curves.easeOutCubic }
        }
    }
}
