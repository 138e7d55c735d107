import QtQuick
import Qt5Compat.GraphicalEffects

// The soft black shadow of a sign-in page's title, a layer effect. A file of its own, loaded by
// its address, so that the blur's module loads with it and not with the sign-in screen.
DropShadow {
    horizontalOffset: 2
    verticalOffset: 2
    radius: 3
    samples: 7
    color: "black"
}
