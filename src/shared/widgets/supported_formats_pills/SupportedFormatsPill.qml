import QtQuick
import QtQuick.Controls.Basic
import Corvalen

// One kind's pill and its tooltip of accepted types.
Rectangle {
    id: pill

    property var kind
    property string sizeLimit
    readonly property alias tooltipShown: tooltip.visible
    readonly property string tooltipTitle: titleLabel.text + titleLimit.text
    readonly property var chips: kind ? kind.chips : []

    radius: 3
    color: AppTheme.outline
    implicitWidth: content.implicitWidth + 8
    implicitHeight: 16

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

    HoverHandler { id: hover }

    ToolTip {
        id: tooltip
        visible: hover.hovered
        delay: 0
        margins: 10
        padding: 8
        x: (pill.width - width) / 2
        y: -height - 8
        enter: Transition { NumberAnimation { property: "opacity"; from: 0; to: 1; duration: 300 } }
        exit: Transition { NumberAnimation { property: "opacity"; from: 1; to: 0; duration: 300 } }
        background: Item {
            BoxShadow {
                anchors.fill: parent
                radius: 5
            }
            Rectangle {
                anchors.fill: parent
                radius: 5
                color: AppTheme.outline
            }
        }
        contentItem: Column {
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
                    id: titleLimit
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
                width: Math.min(150, implicitChipsWidth)
                spacing: 5
                readonly property real implicitChipsWidth: {
                    let total = 0
                    for (let i = 0; i < children.length; ++i)
                        total += children[i].implicitWidth + (i > 0 ? 5 : 0)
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
