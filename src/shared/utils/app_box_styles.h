#pragma once

#include <QColor>

#include "shared/utils/app_colours.h"

// A border of one width and colour on all four sides.
struct BoxBorder
{
    qreal width;
    QColor colour;
};

class AppBoxStyles
{
public:
    // The outline of panels, cards, menus and dialogs.
    static BoxBorder borderOutline() { return {1.0, AppColours::outline()}; }
    // The frame of the selected server's banner.
    static BoxBorder borderOutlineSelectedServerBanner(const QColor &colour) { return {2.0, colour}; }
};
