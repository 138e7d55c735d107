pragma ComponentBehavior: Bound
import QtQuick
import Corvalen

// An in-place Yes/No confirmation over a region of its host, driven by the host: `showing`,
// `loading` and the texts. Hidden, it is transparent and lets clicks through. It handles no keys.
Item {
    id: root

    property bool showing: false
    property string message
    property string highlightedMessage
    property string endMessage
    property string subMessage
    property string confirmText: "Yes"
    property string cancelText: "No"
    property bool confirmEnabled: true
    property bool loading: false
    signal confirm()
    signal cancel()
    property real borderRadius: 0
    // Distances of the covered region from the host's edges: left, top, right, bottom.
    property rect insets: Qt.rect(0, 0, 0, 0)

    anchors.fill: parent

    ConfirmationOverlayState {
        id: overlayState
        objectName: "overlayState"
        showing: root.showing
        loading: root.loading
    }

    Item {
        id: region
        objectName: "region"
        x: root.insets.x
        y: root.insets.y
        width: root.width - root.insets.x - root.insets.width
        height: root.height - root.insets.y - root.insets.height
        enabled: root.showing
        opacity: root.showing ? 0.998 : 0
        visible: root.showing || opacity > 0
        Behavior on opacity {
            NumberAnimation { duration: 300; easing.type: Easing.BezierSpline; easing.bezierCurve: Curves.easeOutCubic }
        }

        Rectangle {
            anchors.fill: parent
            radius: root.borderRadius
            color: AppTheme.tint
        }

        MouseArea {
            anchors.fill: parent
            hoverEnabled: true
            acceptedButtons: Qt.AllButtons
            onWheel: (wheel) => wheel.accepted = true
        }

        Repeater {
            // One card per showing.
            model: [overlayState.showCount]
            ConfirmationCard {
                anchors.centerIn: parent
                message: root.message
                highlightedMessage: root.highlightedMessage
                endMessage: root.endMessage
                subMessage: root.subMessage
                confirmText: root.confirmText
                cancelText: root.cancelText
                confirmEnabled: root.confirmEnabled
                loading: overlayState.isLoading
                onConfirm: root.confirm()
                onCancel: root.cancel()
            }
        }
    }
}
