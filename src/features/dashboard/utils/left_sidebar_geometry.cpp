/*
 * Computes sidebar sizes in unzoomed units and decides whether a banner has an image to show.
 */
#include "features/dashboard/utils/left_sidebar_geometry.h"

#include <algorithm>

namespace {

constexpr double kPadding = 10;
constexpr double kBannerAspect = 2.25;

}  // namespace

double LeftSidebarGeometry::sidebarWidth(double zoom)
{
    // At zoom 1.5, 360 is capped to 300 and divided back to 200.
    return std::min(240 * zoom, 300.0) / zoom;
}

double LeftSidebarGeometry::bannerHeight(double sidebarWidth, double borderWidth)
{
    return (sidebarWidth - borderWidth - 2 * kPadding) / kBannerAspect;
}

double LeftSidebarGeometry::indicatorTop(int index, double bannerHeight)
{
    if (index < 0)
        return kPadding;
    // A 100-high banner at index 1 gives 10 + 110 + 30 = 150.
    return kPadding + index * (bannerHeight + kPadding) + 0.3 * bannerHeight;
}

bool bannerShowsImage(const QString &bannerUrl, const QString &cookieHeader)
{
    if (bannerUrl.trimmed().isEmpty())
        return false;
    const bool remote = bannerUrl.startsWith(QLatin1String("http://")) || bannerUrl.startsWith(QLatin1String("https://"));
    // A local path needs no cookie.
    return !remote || !cookieHeader.trimmed().isEmpty();
}
