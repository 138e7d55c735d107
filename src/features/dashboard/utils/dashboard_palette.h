#pragma once

#include <QColor>
#include <optional>

#include "shared/utils/app_box_styles.h"

// The dashboard's own colours beside the shared palette.
class DashboardColours
{
public:
    static QColor emptyStateIcon();
    static QColor emptyStateText() { return QColor::fromRgba(0xFF53535D); }
    static QColor userAvatarHoverDim();
    // Text and pill of the red action rows ("Log Out", "Leave Server", "Delete Server").
    static QColor destructiveText() { return QColor::fromRgba(0xFFC66161); }
    static QColor destructivePill() { return QColor::fromRgba(0xFF422424); }
    // The media-kind colours taken 75 % of the way from white towards them: the badge colours.
    static QColor cyanWhitened();
    static QColor magentaWhitened();
    static QColor yellowWhitened();

    // Each channel 0.25 white plus 0.75 of the colour's, rounded to the nearest step; opaque.
    static QColor whitened(const QColor &colour);
};

// A box's look: background, optional border, corner radius and whether the standard shadow
// lies under it.
struct BoxDecoration
{
    QColor background;
    std::optional<BoxBorder> border;
    qreal radius = 0;
    bool standardShadow = false;
};

class DashboardBoxStyles
{
public:
    static const BoxBorder &userAvatarBorderOutline();
    static const BoxDecoration &userAvatarTooltipDecoration();
    static const BoxDecoration &userAvatarEditIconBoxDecoration();
    static const BoxDecoration &userAvatarCancelDeleteButtonDecoration();
};

class DashboardDimensions
{
public:
    // Fade of the server-name tooltip of a banner and of the new-media badge tooltips, in ms.
    static constexpr int serverBannerTooltipAnimationDuration = 150;
};
