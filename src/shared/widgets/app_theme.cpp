/*
 * Forwards each theme value to the shared style helpers and keeps no state of its own. Colours
 * pass through unchanged, while outlines and blurs are reduced to the single fields QML needs.
 */
#include "shared/widgets/app_theme.h"

#include "shared/utils/app_box_styles.h"
#include "shared/utils/app_colours.h"
#include "shared/utils/app_filters.h"

QColor AppTheme::window() const { return AppColours::window(); }
QColor AppTheme::panel() const { return AppColours::panel(); }
QColor AppTheme::outline() const { return AppColours::outline(); }
QColor AppTheme::secondary() const { return AppColours::secondary(); }
QColor AppTheme::cyan() const { return AppColours::cyan(); }
QColor AppTheme::magenta() const { return AppColours::magenta(); }
QColor AppTheme::yellow() const { return AppColours::yellow(); }
QColor AppTheme::tint() const { return AppColours::tint(); }
QColor AppTheme::videoBackgroundTint() const { return AppColours::videoBackgroundTint(); }
QColor AppTheme::bgAlpha() const { return AppColours::bgAlpha(); }
qreal AppTheme::borderOutlineWidth() const { return AppBoxStyles::borderOutline().width; }
QColor AppTheme::borderOutlineColour() const { return AppBoxStyles::borderOutline().colour; }

qreal AppTheme::selectedServerBannerBorderWidth() const
{
    // The style needs a colour to be built, but only its width is read here, so an invalid QColor
    // will do.
    return AppBoxStyles::borderOutlineSelectedServerBanner(QColor()).width;
}

// One sigma stands for the whole blur: only the horizontal value reaches QML, for this blur and
// the video background's.
qreal AppTheme::blurSigma() const { return AppFilters::blur().sigmaX; }
qreal AppTheme::videoBackgroundBlurSigma() const { return AppFilters::videoBackgroundBlur().sigmaX; }

QColor AppTheme::fromHex(const QString &text) const
{
    return AppColours::fromHex(text);
}

QColor AppTheme::fromHex(const QString &text, const QColor &fallback) const
{
    return AppColours::fromHex(text, fallback);
}
