import QtQuick
import Corvalen

// A 0-100 volume slider on the gradient track: a press jumps the thumb to the pointer and a
// drag moves it; each change is reported, and the drag's start and end with their values.
Item {
    id: slider

    property real value: 0
    property real trackHeight: 3
    property color inactiveColour: AppTheme.outline
    property real thumbRadius: 4

    readonly property bool pressed: area.pressed
    readonly property real shownValue: Math.max(0, Math.min(100, area.pressed ? area.dragValue : slider.value))

    signal dragStarted(real value)
    signal moved(real value)
    signal dragEnded(real value)

    implicitHeight: 2 * thumbRadius

    GradientSliderTrackShape {
        anchors.fill: parent
        trackHeight: slider.trackHeight
        inactiveColour: slider.inactiveColour
        thumbCentreX: thumb.x + thumb.width / 2
    }

    Rectangle {
        id: thumb
        objectName: "volumeThumb"
        width: 2 * slider.thumbRadius
        height: width
        radius: slider.thumbRadius
        color: "white"
        // The thumb's centre runs from one end of the track to the other.
        x: slider.shownValue / 100 * slider.width - slider.thumbRadius
        anchors.verticalCenter: parent.verticalCenter
    }

    MouseArea {
        id: area
        property real dragValue: 0

        anchors.fill: parent
        anchors.topMargin: -4
        anchors.bottomMargin: -4
        cursorShape: Qt.PointingHandCursor
        preventStealing: true

        function valueAt(x: real): real {
            return slider.width > 0 ? Math.max(0, Math.min(100, x / slider.width * 100)) : 0
        }

        onPressed: (mouse) => {
            slider.dragStarted(slider.shownValue)
            area.dragValue = area.valueAt(mouse.x)
            slider.moved(area.dragValue)
        }
        onPositionChanged: (mouse) => {
            if (!area.pressed)
                return
            const next = area.valueAt(mouse.x)
            if (next !== area.dragValue) {
                area.dragValue = next
                slider.moved(next)
            }
        }
        onReleased: slider.dragEnded(area.dragValue)
        onCanceled: slider.dragEnded(area.dragValue)
    }
}
