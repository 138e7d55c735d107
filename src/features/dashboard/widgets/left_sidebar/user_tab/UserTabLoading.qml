import QtQuick
import Corvalen

// The user tab's place while the user record loads: the same box with a shimmering avatar and
// two shimmering lines.
Rectangle {
    id: loading

    implicitHeight: 55
    color: AppTheme.panel

    Rectangle {
        width: loading.width
        height: AppTheme.borderOutlineWidth
        color: AppTheme.borderOutlineColour
    }

    Item {
        id: inner
        anchors.fill: parent
        anchors.margins: 10

        ShimmerLoading {
            width: 30
            height: 30
            anchors.verticalCenter: parent.verticalCenter
            borderRadius: 5
        }

        Column {
            x: 40
            width: inner.width - 40
            anchors.verticalCenter: parent.verticalCenter
            spacing: 4

            ShimmerLoading {
                width: 0.6 * parent.width
                height: 13
                borderRadius: 10 / 3
            }

            ShimmerLoading {
                width: 0.3 * parent.width
                height: 13
                borderRadius: 10 / 3
            }
        }
    }
}
