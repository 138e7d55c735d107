import QtQuick

// The sign-in screen's place; its pages come with the sign-in work.
Item {
    objectName: "authScreen"
}
