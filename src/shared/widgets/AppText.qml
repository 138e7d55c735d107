import QtQuick

// Text in the application's face: "Lexend", white, letter spacing 0.1, one line unless wrapped.
Text {
    color: "white"
    font.family: "Lexend"
    font.weight: 325
    font.letterSpacing: 0.1
    textFormat: Text.PlainText
    elide: wrapMode === Text.NoWrap ? Text.ElideRight : Text.ElideNone
}
