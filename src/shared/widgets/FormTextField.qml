import QtQuick
import QtQuick.Controls.Basic
import Corvalen

// The one-line input of every form: a filled dark field that reports its validity after every
// change of its controller, marks a non-empty text with a tick or a cross, and offers an eye on
// password fields.
Item {
    id: root

    property int maxLength: 32767
    property TextController controller
    property bool obscureText: false
    property string pattern
    property var validator
    signal validityChanged(bool valid)
    // Run on Enter when given; otherwise Enter moves the focus to the next control.
    property var submitAction: null
    default property alias inputFormatters: fieldState.inputFormatters
    property string hintText
    property font hintStyle: Qt.font({ family: "Lexend", pixelSize: 14, weight: 200, letterSpacing: 0.1 })
    property color hintColour: AppTheme.secondary
    property font style: Qt.font({ family: "Lexend", pixelSize: 14, weight: 200, letterSpacing: 0.1 })
    property color textColour: "white"
    readonly property alias input: field

    implicitHeight: 40

    function recheck() { fieldState.recheck() }
    // Return runs the caller's action, else moves the focus on. The action is read into a local
    // first: Qt 6.4's linter will not call a var property directly.
    function submit() {
        const action = root.submitAction
        if (action)
            action()
        else
            field.nextItemInFocusChain(true).forceActiveFocus(Qt.TabFocusReason)
    }

    FormTextFieldState {
        id: fieldState
        controller: root.controller
        pattern: root.pattern
        validator: root.validator === undefined ? null : root.validator
        obscureText: root.obscureText
        maxLength: root.maxLength
        onValidityChanged: (valid) => root.validityChanged(valid)
    }

    BoxShadow {
        anchors.fill: parent
        radius: 5
    }

    TextField {
        id: field
        objectName: "field"
        anchors.fill: parent
        rightPadding: 12 + suffix.width
        leftPadding: 12
        verticalAlignment: TextInput.AlignVCenter
        // With formatters the cap comes after them, so a pasted text loses what they drop first.
        maximumLength: fieldState.hasFormatters ? 32767 : root.maxLength
        echoMode: fieldState.obscured ? TextInput.Password : TextInput.Normal
        font: root.style
        color: root.textColour
        placeholderText: root.hintText
        placeholderTextColor: root.hintColour
        selectByMouse: true
        background: Rectangle {
            radius: 5
            color: AppTheme.outline
        }
        // Keep the controller and the field in step; the formatters see every edit.
        text: root.controller ? root.controller.text : ""
        onTextEdited: {
            const formatted = fieldState.formatted(text)
            if (formatted !== text)
                text = formatted
            if (root.controller)
                root.controller.text = text
        }
        onCursorPositionChanged: if (root.controller) root.controller.setSelection(selectionStart, selectionEnd)
        onSelectedTextChanged: if (root.controller) root.controller.setSelection(selectionStart, selectionEnd)
        Keys.onReturnPressed: root.submit()
        Keys.onEnterPressed: root.submit()
    }

    Row {
        id: suffix
        objectName: "suffix"
        anchors.right: parent.right
        anchors.rightMargin: 12
        anchors.verticalCenter: parent.verticalCenter
        spacing: 10
        visible: fieldState.text !== ""

        Item {
            objectName: "eye"
            width: 18
            height: 18
            visible: fieldState.showsEye
            EyeIcon {
                anchors.centerIn: parent
                struck: fieldState.obscured
                colour: AppTheme.secondary
            }
            MouseArea {
                anchors.fill: parent
                cursorShape: Qt.PointingHandCursor
                onClicked: fieldState.toggleObscured()
            }
        }

        Item {
            objectName: "mark"
            width: 18
            height: 20
            visible: fieldState.mark !== FormTextFieldState.Mark.None
            readonly property bool valid: fieldState.mark === FormTextFieldState.Mark.Valid
            TintedSvgIcon {
                anchors.centerIn: parent
                width: parent.valid ? 18 : 11.666666666666668
                height: width
                source: parent.valid ? "assets/icons/checkmark.svg" : "assets/icons/close.svg"
                colour: parent.valid ? WidgetPalette.success : WidgetPalette.error
            }
        }
    }
}
