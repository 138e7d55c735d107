/*
 * Supplies the dashboard's colours and box styles, derived mostly from the app-wide ones. Each
 * value is built on first use in a function-local static and then reused, so later changes to its
 * source are not picked up. The box styles build on each other: the edit icon takes the avatar
 * border, and the cancel-delete button takes the edit icon's decoration.
 */
#include "features/dashboard/utils/dashboard_palette.h"

#include <cmath>

namespace {

// (0.25 + 0.75 * channel / 255) * 255, written so that every value is exact in binary and a
// half step rounds up.
int whitenedChannel(int channel)
{
    // Maps 0..255 to 64..255: 0 gives 63.75 and so 64, 1 gives 64.5 and so 65, and 255 stays 255.
    return int(std::lround(63.75 + 0.75 * channel));
}

}  // namespace

QColor DashboardColours::whitened(const QColor &colour)
{
    // The three-argument constructor sets full opacity, so any transparency of the input is lost.
    return QColor(whitenedChannel(colour.red()), whitenedChannel(colour.green()), whitenedChannel(colour.blue()));
}

QColor DashboardColours::emptyStateIcon()
{
    static const QColor colour = [] {
        QColor c = QColor::fromRgba(0xFF53535D);
        // Replaces the FF alpha given above, leaving the grey at 75% opacity.
        c.setAlphaF(0.75);
        return c;
    }();
    return colour;
}

QColor DashboardColours::userAvatarHoverDim()
{
    // The top byte is alpha: 0x40 is 64 of 255, so this is black at about 25% opacity.
    static const QColor colour = QColor::fromRgba(0x40000000);
    return colour;
}

QColor DashboardColours::cyanWhitened()
{
    static const QColor colour = whitened(AppColours::cyan());
    return colour;
}

QColor DashboardColours::magentaWhitened()
{
    static const QColor colour = whitened(AppColours::magenta());
    return colour;
}

QColor DashboardColours::yellowWhitened()
{
    static const QColor colour = whitened(AppColours::yellow());
    return colour;
}

const BoxBorder &DashboardBoxStyles::userAvatarBorderOutline()
{
    static const BoxBorder border = AppBoxStyles::borderOutline();
    return border;
}

const BoxDecoration &DashboardBoxStyles::userAvatarTooltipDecoration()
{
    // Has no border: the second argument is nullopt where the edit icon's otherwise equal
    // decoration passes one.
    static const BoxDecoration decoration{AppColours::outline(), std::nullopt, 5, true};
    return decoration;
}

const BoxDecoration &DashboardBoxStyles::userAvatarEditIconBoxDecoration()
{
    static const BoxDecoration decoration{AppColours::outline(), userAvatarBorderOutline(), 5, true};
    return decoration;
}

const BoxDecoration &DashboardBoxStyles::userAvatarCancelDeleteButtonDecoration()
{
    // Returns the very same object, so a change to the edit icon's decoration also changes this
    // button.
    return userAvatarEditIconBoxDecoration();
}
