import QtQuick
import QtQuick.Window

// The one main window. Start-up prepares it (frameless, sizes, position) and shows it; the
// application frame is placed into it once the sign-in state is known.
Window {
    width: 1280
    height: 720
    visible: false
    color: "transparent"
    title: "Corvalen"
    flags: Qt.Window | Qt.FramelessWindowHint
}
