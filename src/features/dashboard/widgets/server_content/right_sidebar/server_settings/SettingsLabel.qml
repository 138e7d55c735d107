import QtQuick
import Corvalen

// A section label of the Members and Bans tabs: grey "Lexend" 12, weight 325.
AppText {
    color: AppTheme.secondary
    font.pixelSize: 12
    font.weight: 325
}
