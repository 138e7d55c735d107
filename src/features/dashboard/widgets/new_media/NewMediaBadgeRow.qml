pragma ComponentBehavior: Bound
import QtQuick
import Corvalen

// A server's unseen-media pills, videos, images and audio, only as wide as the pills shown.
// The whole row takes clicks: a left click taps, a right click reports its global position.
MouseArea {
    id: badges

    // Unseen items per tab in tab order (videos, images, audio); a missing tab counts 0.
    property list<int> newCounts

    signal tap()
    signal secondaryTapUp(point globalPosition)

    implicitWidth: slots.implicitWidth
    implicitHeight: slots.implicitHeight
    width: badges.implicitWidth
    height: badges.implicitHeight
    acceptedButtons: Qt.LeftButton | Qt.RightButton
    cursorShape: Qt.PointingHandCursor
    onClicked: (mouse) => mouse.button === Qt.RightButton ? badges.secondaryTapUp(badges.mapToGlobal(mouse.x, mouse.y)) : badges.tap()

    Row {
        id: slots
        anchors.right: parent.right
        anchors.bottom: parent.bottom

        Repeater {
            model: 3

            NewMediaBadgeSlot {
                required property int index
                y: slots.height - height
                tab: index
                count: index < badges.newCounts.length ? badges.newCounts[index] : 0
            }
        }
    }
}
