import QtQuick
import Corvalen

// A form field of the sign-in pages, as wide as the page's column, in the pages' input text.
FormTextField {
    width: parent ? parent.width : 0
    style: Qt.font({ family: "Lexend", pixelSize: 16, weight: 200, letterSpacing: 0.1 })
}
