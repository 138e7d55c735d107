import QtQuick
import Corvalen

// A skeleton placeholder: a dark box with a light band, tilted by 0.45, sliding across it from
// `begin` to `end` box widths once a second. Without a width or height it fills its box.
Item {
    id: shimmer

    property real borderRadius: 0
    // The standard shadow under the box.
    property bool boxShadow: false
    property real begin: -1.5
    property real end: 1.5
    property real phase

    BoxShadow {
        anchors.fill: parent
        radius: shimmer.borderRadius
        visible: shimmer.boxShadow
    }

    GradientBox {
        anchors.fill: parent
        radius: shimmer.borderRadius
        colours: [AppTheme.outline, WidgetPalette.shimmerHighlight, AppTheme.outline]
        stops: [0.1, 0.5, 0.9]
        gradientRotation: 0.45
        gradientShift: shimmer.begin + (shimmer.end - shimmer.begin) * Curves.at(Curves.easeInOutSine, shimmer.phase)
    }

    NumberAnimation on phase {
        from: 0
        to: 1
        duration: 1000
        loops: Animation.Infinite
        // Hidden placeholders stay after their content has loaded: they would keep frames coming.
        running: shimmer.visible
    }
}
