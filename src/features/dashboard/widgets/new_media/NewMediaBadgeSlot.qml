pragma ComponentBehavior: Bound
import QtQuick
import Corvalen

// One tab's place in a badge row: nothing at a count below 1, else 4 of space and the count's
// pill with its tooltip. Pill and nothing cross-fade with a slide; the slot's size follows,
// anchored at its right, so the row grows and shrinks towards the left.
Item {
    id: slot

    property int tab: 0
    property int count: 0
    readonly property bool showsPill: slot.count >= 1
    // The pill keeps its last count while it fades away.
    property int shownCount: 0

    objectName: "badgeSlot" + slot.tab
    implicitWidth: slot.showsPill ? 4 + pill.implicitWidth : 0
    implicitHeight: slot.showsPill ? pill.implicitHeight : 0
    width: slot.implicitWidth
    height: slot.implicitHeight

    Behavior on width { NumberAnimation { duration: 300; easing.type: Easing.BezierSpline; easing.bezierCurve: Curves.easeOutCubic } }
    Behavior on height { NumberAnimation { duration: 300; easing.type: Easing.BezierSpline; easing.bezierCurve: Curves.easeOutCubic } }

    Binding {
        target: slot
        property: "shownCount"
        value: slot.count
        when: slot.showsPill
        restoreMode: Binding.RestoreNone
    }

    AlignedTooltip {
        id: pillTooltip
        objectName: "pill"
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        anchors.bottomMargin: -pillTooltip.slide
        width: pill.implicitWidth
        height: pill.implicitHeight
        opacity: 0
        visible: pillTooltip.opacity > 0
        property real slide: pill.implicitHeight / 2
        waitDuration: 0
        duration: DashboardTheme.serverBannerTooltipAnimationDuration
        animationType: AlignedTooltip.Fade
        tooltipEnabled: true
        targetAnchor: Qt.point(0.5, 0)
        followerAnchor: Qt.point(0.5, 1)
        offset: Qt.point(0, -8)
        content: Component {
            Bubble {
                padding: 7.5
                AppText {
                    objectName: "badgeTooltipText"
                    text: NewMediaBadgeText.label(slot.tab, slot.shownCount)
                    font.pixelSize: 11
                    font.weight: 200
                }
            }
        }

        NewMediaPill {
            id: pill
            objectName: "badgePill"
            text: NewMediaBadgeText.countText(slot.shownCount)
            color: NewMediaBadgeText.colour(slot.tab)
        }
    }

    states: State {
        name: "pill"
        when: slot.showsPill
        PropertyChanges { target: pillTooltip; opacity: 1; slide: 0 }
    }

    transitions: [
        Transition {
            to: "pill"
            NumberAnimation { properties: "opacity,slide"; duration: 300; easing.type: Easing.BezierSpline; easing.bezierCurve: Curves.easeOutCubic }
        },
        Transition {
            from: "pill"
            NumberAnimation { properties: "opacity,slide"; duration: 300; easing.type: Easing.BezierSpline; easing.bezierCurve: Curves.easeInCubic }
        }
    ]
}
