import QtQuick
import Corvalen

// A field label on the sign-in pages.
AppText {
    color: AppTheme.secondary
    font.pixelSize: 14
    font.weight: 325
}
