#pragma once

#include "shared/utils/app_colours.h"

#include <QColor>

// The maximized view's small palette: the media-kind colours at pill opacity.
class MaximizedMediaColours
{
public:
    static QColor metadataPillBgCyan() { return withOpacity(AppColours::cyan(), 0.12); }
    static QColor metadataPillBgMagenta() { return withOpacity(AppColours::magenta(), 0.12); }
    static QColor metadataPillBgYellow() { return withOpacity(AppColours::yellow(), 0.12); }
    static QColor bgCardDarkAlpha() { return withOpacity(QColor(0x13, 0x13, 0x15), 0.45); }
    static QColor bgCardSecondaryDarkAlpha() { return withOpacity(QColor(0x20, 0x20, 0x25), 0.45); }
    static QColor commentReplyLineColor() { return withOpacity(QColor(0x20, 0x20, 0x25), 0.45); }

private:
    static QColor withOpacity(QColor colour, qreal opacity)
    {
        colour.setAlphaF(opacity);
        return colour;
    }
};
