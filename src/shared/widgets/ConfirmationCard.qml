import QtQuick
import Corvalen

// The Yes/No card of both confirmations: the question as one centred paragraph (the highlighted
// middle heavier), an optional dimmer second line, and the buttons, which give way to a spinner
// while the action runs.
Item {
    id: card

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

    // As wide as the question on one line, within 280–440.
    width: Math.max(280, Math.min(440, questionWidth.advanceWidth + 2 * padding))
    height: column.implicitHeight + 2 * padding

    readonly property real padding: 24

    TextMetrics {
        id: questionWidth
        font.family: "Lexend"
        font.pixelSize: 14
        font.weight: 325
        font.letterSpacing: 0.1
        text: card.message + card.highlightedMessage + card.endMessage
    }

    BoxShadow {
        anchors.fill: parent
        radius: 12
    }

    Rectangle {
        anchors.fill: parent
        radius: 12
        color: AppTheme.panel
        border.width: AppTheme.borderOutlineWidth
        border.color: AppTheme.borderOutlineColour
    }

    Column {
        id: column
        anchors.centerIn: parent
        width: card.width - 2 * card.padding
        spacing: 12

        Text {
            objectName: "question"
            width: parent.width
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
            textFormat: Text.RichText
            color: "white"
            font.family: "Lexend"
            font.pixelSize: 14
            font.weight: 200
            font.letterSpacing: 0.1
            text: ConfirmationText.question(card.message, card.highlightedMessage, card.endMessage)
        }

        AppText {
            objectName: "subMessage"
            width: parent.width
            visible: card.subMessage !== ""
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
            text: card.subMessage
            color: AppTheme.secondary
            font.pixelSize: 12
            font.weight: 200
        }

        Item {
            width: parent.width
            height: 30

            Row {
                id: buttons
                objectName: "buttons"
                anchors.centerIn: parent
                spacing: 10
                opacity: card.loading ? 0 : 1
                visible: opacity > 0
                Behavior on opacity {
                    NumberAnimation { duration: 300; easing.type: Easing.BezierSpline; easing.bezierCurve: Curves.easeInOut }
                }

                ConfirmationButton {
                    objectName: "confirmButton"
                    text: card.confirmText
                    colour: WidgetPalette.confirm
                    active: card.confirmEnabled && !card.loading
                    opacity: card.confirmEnabled ? 1 : 0.5
                    onTapped: card.confirm()
                }
                ConfirmationButton {
                    objectName: "cancelButton"
                    text: card.cancelText
                    colour: AppTheme.outline
                    active: !card.loading
                    onTapped: card.cancel()
                }
            }

            LoadingSpinner {
                objectName: "spinner"
                anchors.centerIn: parent
                size: 16
                opacity: card.loading ? 1 : 0
                visible: opacity > 0
                Behavior on opacity {
                    NumberAnimation { duration: 300; easing.type: Easing.BezierSpline; easing.bezierCurve: Curves.easeInOut }
                }
            }
        }
    }
}
