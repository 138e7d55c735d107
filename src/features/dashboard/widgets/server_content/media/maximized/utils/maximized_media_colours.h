#pragma once

#include "shared/utils/app_colours.h"

#include <QColor>
#include <QLinearGradient>
#include <QTransform>

// The maximized view's small palette: panel, card and player backgrounds and the media-kind
// colours at pill opacity.
class MaximizedMediaColours
{
public:
    static QColor bgCardDarkAlpha() { return withOpacity(QColor(0x13, 0x13, 0x15), 0.45); }
    static QColor bgCardSecondaryDarkAlpha() { return withOpacity(QColor(0x20, 0x20, 0x25), 0.45); }
    static QColor commentReplyLineColor() { return withOpacity(QColor(0x20, 0x20, 0x25), 0.45); }
    static QColor audioPlayerBgAlpha() { return withOpacity(QColor(0x13, 0x13, 0x15), 0.45); }
    static QColor mediaControllerBgAlpha() { return withOpacity(QColor(0x13, 0x13, 0x15), 0.75); }
    static QColor bufferingIndicatorBgAlpha() { return withOpacity(QColor(0x13, 0x13, 0x15), 0.75); }
    static QColor mediaBufferedBar() { return withOpacity(QColor(0x53, 0x53, 0x5D), 0.5); }
    static QColor metadataPillBgCyan() { return withOpacity(AppColours::cyan(), 0.12); }
    static QColor metadataPillBgMagenta() { return withOpacity(AppColours::magenta(), 0.12); }
    static QColor metadataPillBgYellow() { return withOpacity(AppColours::yellow(), 0.12); }

    // Cyan, magenta, yellow, magenta, cyan from the bottom-left to the top-right of `box`,
    // repeating beyond its ends; the player moves `transform` so the colours run in a loop.
    static QLinearGradient audioIconLoopingGradient(const QRectF &box, const QTransform &transform)
    {
        QLinearGradient gradient(transform.map(box.bottomLeft()), transform.map(box.topRight()));
        gradient.setSpread(QGradient::RepeatSpread);
        gradient.setColorAt(0, AppColours::cyan());
        gradient.setColorAt(0.25, AppColours::magenta());
        gradient.setColorAt(0.5, AppColours::yellow());
        gradient.setColorAt(0.75, AppColours::magenta());
        gradient.setColorAt(1, AppColours::cyan());
        return gradient;
    }

private:
    static QColor withOpacity(QColor colour, qreal opacity)
    {
        colour.setAlphaF(opacity);
        return colour;
    }
};
