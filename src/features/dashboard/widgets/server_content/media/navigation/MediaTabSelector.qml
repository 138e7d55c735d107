pragma ComponentBehavior: Bound
import QtQuick
import Corvalen

// Three equal segments over a gradient-framed highlight. A tap moves the highlight at once and
// then reports the index; a right click only reports it. A new `selectedIndex` from outside
// moves the highlight too.
Rectangle {
    id: selector

    property list<string> labels
    property int selectedIndex: 0
    // The index the highlight stands on.
    property int currentIndex: 0
    readonly property real segmentWidth: (width - 2 * border.width) / 3

    signal tabSelected(int index)
    signal tabSecondaryTapUp(int index, point globalPosition)

    width: 263.5
    height: 38.25
    color: AppTheme.panel
    radius: 8
    border.width: AppTheme.borderOutlineWidth
    border.color: AppTheme.borderOutlineColour
    clip: true

    onSelectedIndexChanged: selector.currentIndex = selector.selectedIndex
    Component.onCompleted: selector.currentIndex = selector.selectedIndex

    Item {
        id: inner
        anchors.fill: parent
        anchors.margins: selector.border.width

        GradientBox {
            objectName: "highlight"
            x: selector.currentIndex * selector.segmentWidth
            width: selector.segmentWidth
            height: inner.height
            radius: 8
            start: Qt.point(0, 1)
            end: Qt.point(1, 0)
            colours: WidgetPalette.brandGradientFaded
            Behavior on x {
                NumberAnimation { duration: 300; easing.type: Easing.BezierSpline; easing.bezierCurve: Curves.easeOutCubic }
            }

            Rectangle {
                anchors.fill: parent
                anchors.margins: 2
                radius: 6
                color: AppTheme.outline
            }
        }

        Row {
            Repeater {
                model: selector.labels

                MediaTabButton {
                    id: tab
                    required property string modelData
                    required property int index
                    objectName: "mediaTab" + index
                    width: selector.segmentWidth
                    height: inner.height
                    label: modelData
                    isSelected: index === selector.currentIndex
                    onTapped: { selector.currentIndex = index; selector.tabSelected(index) }
                    onSecondaryTapUp: (mouse) => selector.tabSecondaryTapUp(index, tab.mapToGlobal(mouse.x, mouse.y))
                }
            }
        }
    }
}
