import QtQuick
import Corvalen

// A loading placeholder over its content that fades out in 300 ms once `loading` ends.
ShimmerLoading {
    property bool loading

    opacity: loading ? 1 : 0
    visible: opacity > 0

    Behavior on opacity {
        NumberAnimation { duration: 300 }
    }
}
