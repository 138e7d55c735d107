import QtQuick
import QtQuick.Controls.Basic
import Corvalen

// A bare one-line field of the profile tab that shows its controller's text: grey while locked,
// Enter submits. The user's edits arrive as `textEdited`; the handler writes them back.
TextField {
    id: field

    required property TextController controller
    property bool locked: false
    signal submitted()

    // After an edit that the controller took in another form: its text, with the cursor here.
    function showController(cursor: int) {
        field.text = field.controller.text
        field.cursorPosition = cursor
    }

    padding: 0
    verticalAlignment: TextInput.AlignVCenter
    color: field.locked ? AppTheme.secondary : "white"
    selectByMouse: true
    background: null
    Component.onCompleted: field.text = field.controller.text
    Keys.onReturnPressed: field.submitted()
    Keys.onEnterPressed: field.submitted()

    Connections {
        target: field.controller
        function onTextChanged() { if (field.text !== field.controller.text) field.text = field.controller.text }
    }
}
