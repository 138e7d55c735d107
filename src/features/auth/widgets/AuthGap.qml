import QtQuick

// Vertical space between the rows of a sign-in page.
Item {
    property real size: 28
    width: 1
    height: size
}
