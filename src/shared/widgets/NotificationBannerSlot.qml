import QtQuick
import Corvalen

// The place of a host's banner notifications along its panel's top edge. The host puts it
// first in a stack with its panel (so the panel covers the card's lower half) and feeds it from
// a BannerNotificationState. A new message or type slides the new card up out of the panel
// while the old one slides back in, both over 300 ms; the same message again keeps the card.
Item {
    id: slot

    required property BannerNotificationState notifications
    property string shownIdentity: ""

    width: 617
    height: 0
    enabled: slot.notifications.message !== ""

    property BannerCard current: null

    function switchTo(identity) {
        slot.shownIdentity = identity
        const outgoing = slot.current
        if (outgoing)
            outgoing.leave()
        slot.current = identity === "" ? null : cardComponent.createObject(slot, {
            message: slot.notifications.message,
            type: slot.notifications.type
        })
    }

    Connections {
        target: slot.notifications
        function onMessageChanged() { if (slot.notifications.identity !== slot.shownIdentity) slot.switchTo(slot.notifications.identity) }
    }

    Component.onCompleted: if (slot.notifications.identity !== "") switchTo(slot.notifications.identity)

    component BannerCard: NotificationCard {
        id: card
        property real shift
        anchors.horizontalCenter: parent.horizontalCenter
        y: -shift * height

        function leave() { entering.stop(); leaving.from = card.shift; leaving.start() }

        NumberAnimation on shift {
            id: entering
            from: 0
            to: 0.5
            duration: 300
            easing.type: Easing.BezierSpline
            easing.bezierCurve: Curves.easeOutCubic
        }
        NumberAnimation {
            id: leaving
            target: card
            property: "shift"
            to: 0
            duration: 300
            easing.type: Easing.BezierSpline
            easing.bezierCurve: Curves.easeInCubic
            onFinished: card.destroy()
        }
    }

    Component {
        id: cardComponent
        BannerCard {}
    }
}
