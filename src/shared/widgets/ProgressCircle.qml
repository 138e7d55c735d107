import QtQuick
import Corvalen

// The 16 px determinate ring; `gradient` is the list of its colours (the brand gradient).
ProgressCirclePainter {
    property alias gradient: ring.colours

    id: ring
    width: 16
    height: 16
    colours: WidgetPalette.brandGradient
    trackColour: AppTheme.secondary
}
