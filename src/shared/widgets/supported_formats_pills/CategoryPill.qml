pragma ComponentBehavior: Bound
import QtQuick
import Corvalen

// One kind's pill; hovering it shows the kind's size limit and accepted types above it.
AlignedTooltip {
    id: pill

    property var kind
    property string sizeLimit
    readonly property string tooltipTitle: (kind ? kind.label : "") + " Formats" + "   up to " + sizeLimit
    readonly property var chips: kind ? kind.chips : []

    waitDuration: 0
    duration: 300
    animationType: AlignedTooltip.Fade
    tooltipEnabled: true
    targetAnchor: Qt.point(0.5, 0)
    followerAnchor: Qt.point(0.5, 1)
    offset: Qt.point(0, -8)
    overflowMargin: 10
    implicitWidth: box.implicitWidth
    implicitHeight: 16

    Rectangle {
        id: box
        width: pill.width
        height: pill.height
        radius: 3
        color: AppTheme.outline
        implicitWidth: content.implicitWidth + 8

        Row {
            id: content
            anchors.centerIn: parent
            spacing: 4

            TintedSvgIcon {
                width: 10
                height: 10
                anchors.verticalCenter: parent.verticalCenter
                source: pill.kind ? pill.kind.icon : ""
                colour: AppTheme.secondary
            }
            Text {
                anchors.verticalCenter: parent.verticalCenter
                text: pill.kind ? pill.kind.label : ""
                font.family: "Lexend"
                font.pixelSize: 10
                font.weight: 325
                font.letterSpacing: 0.1
                color: AppTheme.secondary
            }
        }
    }

    content: Component {
        Item {
            objectName: "formatsTooltip"
            implicitWidth: column.implicitWidth + 16
            implicitHeight: column.implicitHeight + 16
            width: implicitWidth
            height: implicitHeight

            BoxShadow {
                anchors.fill: parent
                radius: 5
            }
            Rectangle {
                anchors.fill: parent
                radius: 5
                color: AppTheme.outline
            }

            Column {
                id: column
                x: 8
                y: 8
                spacing: 7.5

                Row {
                    Text {
                        id: titleLabel
                        text: (pill.kind ? pill.kind.label : "") + " Formats"
                        textFormat: Text.PlainText
                        font.family: "Lexend"
                        font.pixelSize: 11
                        font.weight: 200
                        font.letterSpacing: 0.1
                        color: "white"
                    }
                    Text {
                        anchors.baseline: titleLabel.baseline
                        text: "   up to " + pill.sizeLimit
                        textFormat: Text.PlainText
                        font.family: "Lexend"
                        font.pixelSize: 10
                        font.weight: 325
                        font.letterSpacing: 0.1
                        color: AppTheme.secondary
                    }
                }
                Flow {
                    objectName: "formatChips"
                    width: Math.min(150, implicitChipsWidth)
                    spacing: 5
                    readonly property real implicitChipsWidth: {
                        let total = 0
                        let count = 0
                        for (let i = 0; i < children.length; ++i) {
                            if (children[i].label === undefined)
                                continue
                            total += children[i].implicitWidth + (count > 0 ? 5 : 0)
                            ++count
                        }
                        return total
                    }

                    Repeater {
                        model: pill.chips
                        delegate: MaximizedMediaOutlinedBox {
                            required property string modelData
                            label: modelData
                            backgroundColour: pill.kind.chipBackground
                            textColour: pill.kind.colour
                            textFont.family: "Lexend"
                            textFont.pixelSize: 10
                            textFont.weight: 325
                            textFont.letterSpacing: 0.1
                        }
                    }
                }
            }
        }
    }
}
