/*
 * Forwards QML calls to the C++ sidebar geometry and banner rule, adding no logic.
 */
#include "left_sidebar_layout.h"

#include "features/dashboard/utils/left_sidebar_geometry.h"

double LeftSidebarLayout::sidebarWidth(double zoom)
{
    return LeftSidebarGeometry::sidebarWidth(zoom);
}

double LeftSidebarLayout::bannerHeight(double sidebarWidth, double borderWidth)
{
    return LeftSidebarGeometry::bannerHeight(sidebarWidth, borderWidth);
}

double LeftSidebarLayout::indicatorTop(int index, double bannerHeight)
{
    return LeftSidebarGeometry::indicatorTop(index, bannerHeight);
}

bool LeftSidebarLayout::bannerShowsImage(const QString &bannerUrl, const QString &cookieHeader)
{
    // The leading :: selects the free function; without it the name would find this member, which
    // would call itself endlessly.
    return ::bannerShowsImage(bannerUrl, cookieHeader);
}
