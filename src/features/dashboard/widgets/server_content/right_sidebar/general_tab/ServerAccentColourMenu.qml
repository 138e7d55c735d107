import QtQuick
import Corvalen

// The accent colour picker, 250 wide: the saturation/value square, the hue slider, the hex box
// with its reset and eyedropper buttons, and the save button. It only edits and reports: the
// host previews, animates a reset and saves through the signals.
Item {
    id: menu

    property string accentColour
    property bool isSaving: false
    readonly property alias pickerState: picker

    signal savePressed(string hex)
    signal previewed(string hex)
    signal resetRequested()

    objectName: "serverAccentColourMenu"
    width: 250
    implicitHeight: square.height + 6 + slider.height + 6 + 30
    height: implicitHeight

    ServerAccentColourMenuState {
        id: picker
        accentColour: menu.accentColour
        isSaving: menu.isSaving
        onPreview: (hex) => menu.previewed(hex)
        onReset: menu.resetRequested()
        onSave: (hex) => menu.savePressed(hex)
    }

    // White to the pure hue, under transparent to black; both gradients are drawn by the scene
    // graph and change only with the hue.
    Rectangle {
        id: square
        objectName: "colourSquare"
        width: menu.width
        height: 150
        radius: 5
        gradient: Gradient {
            orientation: Gradient.Horizontal
            GradientStop { position: 0; color: "white" }
            GradientStop { position: 1; color: picker.hueColour }
        }

        Rectangle {
            anchors.fill: parent
            radius: 5
            gradient: Gradient {
                GradientStop { position: 0; color: "transparent" }
                GradientStop { position: 1; color: "black" }
            }
        }

        Rectangle {
            objectName: "squareMarker"
            x: picker.saturation * square.width - 4
            y: (1 - picker.value) * square.height - 4
            width: 8
            height: 8
            radius: 4
            color: "transparent"
            border.width: 2
            border.color: "white"
        }

        MouseArea {
            objectName: "squareArea"
            anchors.fill: parent
            cursorShape: Qt.PointingHandCursor
            onPressed: (mouse) => picker.onSquarePan(Qt.point(mouse.x, mouse.y), Qt.size(square.width, square.height))
            onPositionChanged: (mouse) => picker.onSquarePan(Qt.point(mouse.x, mouse.y), Qt.size(square.width, square.height))
        }
    }

    Item {
        id: slider
        objectName: "hueSlider"
        y: square.height + 6
        width: menu.width
        height: 16

        BoxShadow {
            y: 4
            width: parent.width
            height: 8
            radius: 5
        }
        Rectangle {
            objectName: "hueTrack"
            y: 4
            width: parent.width
            height: 8
            radius: 5
            gradient: Gradient {
                orientation: Gradient.Horizontal
                GradientStop { position: 0; color: "#FF0000" }
                GradientStop { position: 1 / 6; color: "#FFFF00" }
                GradientStop { position: 2 / 6; color: "#00FF00" }
                GradientStop { position: 3 / 6; color: "#00FFFF" }
                GradientStop { position: 4 / 6; color: "#0000FF" }
                GradientStop { position: 5 / 6; color: "#FF00FF" }
                GradientStop { position: 1; color: "#FF0000" }
            }
        }

        Item {
            id: thumb
            objectName: "hueThumb"
            x: Math.max(0, Math.min(slider.width, picker.hue / 360 * slider.width)) - 3
            width: 6
            height: 16

            BoxShadow {
                anchors.fill: parent
                radius: 2
            }
            Rectangle {
                anchors.fill: parent
                radius: 2
                color: "white"
            }
        }

        MouseArea {
            objectName: "sliderArea"
            anchors.fill: parent
            hoverEnabled: true
            cursorShape: picker.isHoveringThumb || picker.isDraggingThumb ? Qt.SizeHorCursor : Qt.PointingHandCursor
            onPressed: (mouse) => picker.onSliderPan(mouse.x, slider.width)
            onPositionChanged: (mouse) => {
                if (pressed) {
                    picker.setDraggingThumb(true)
                    picker.onSliderPan(mouse.x, slider.width)
                }
                picker.hoverSlider(mouse.x, slider.width)
            }
            onReleased: picker.setDraggingThumb(false)
            onCanceled: picker.setDraggingThumb(false)
            onExited: picker.hoverSlider(-1, slider.width)
        }
    }

    Item {
        objectName: "hexRow"
        y: slider.y + slider.height + 6
        width: menu.width
        height: 30

        Rectangle {
            id: hexBox
            objectName: "hexBox"
            width: parent.width - 10 - 30
            height: 30
            radius: 5
            color: AppTheme.outline
            border.width: AppTheme.borderOutlineWidth
            border.color: AppTheme.borderOutlineColour

            AppText {
                id: hash
                x: 10
                anchors.verticalCenter: parent.verticalCenter
                text: "#"
                color: AppTheme.secondary
                font.family: "JetBrainsMono"
                font.pixelSize: 13
            }

            FormTextFieldState {
                id: hexRules
                maxLength: 6
                inputFormatters: [
                    AllowedCharactersFormatter { pattern: "[0-9a-fA-F]" }
                ]
            }

            TextInput {
                id: hexField
                objectName: "hexField"
                x: hash.x + hash.width + 2
                width: reset.x - x - 2
                anchors.verticalCenter: parent.verticalCenter
                clip: true
                color: "white"
                selectByMouse: true
                selectionColor: AppTheme.secondary
                font.family: "JetBrainsMono"
                font.pixelSize: 13
                Component.onCompleted: hexField.text = picker.hexText
                // Typed or pasted text is filtered first; what is left is the field's text.
                onTextEdited: {
                    const formatted = hexRules.formatted(hexField.text)
                    if (formatted !== hexField.text)
                        hexField.text = formatted
                    picker.onHexChanged(hexField.text)
                }
            }

            Connections {
                target: picker
                function onHexTextChanged() { if (hexField.text !== picker.hexText) hexField.text = picker.hexText }
            }

            HexInputIconButton {
                id: reset
                objectName: "resetButton"
                x: eyedropper.x - width
                iconAsset: "assets/icons/reset.svg"
                buttonEnabled: picker.canReset
                onTap: picker.resetToOriginalColor()
            }

            HexInputIconButton {
                id: eyedropper
                objectName: "eyedropperButton"
                x: hexBox.width - width
                iconAsset: "assets/icons/eyedropper.svg"
                handlesTap: false
                handlesTapDown: true
                onTapDown: (windowPosition) => picker.startEyedropper(menu, windowPosition)
            }
        }

        GradientButtonMini {
            objectName: "saveAccentButton"
            x: parent.width - 30
            size: 30
            icon: "assets/icons/edit.svg"
            spinnerSize: 16
            backgroundColour: AppTheme.outline
            buttonEnabled: picker.canSave
            loading: menu.isSaving
            onPressed: picker.pressSave()
        }
    }
}
