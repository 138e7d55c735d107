#pragma once

#include <QString>

// Sizes of the dashboard's left sidebar, in logical pixels at zoom factor z.
namespace LeftSidebarGeometry {

// 240 up to a zoom of 1.25, then no more than 300 zoomed pixels.
double sidebarWidth(double zoom);
// The banner height: the sidebar's width less its right border and the padding, at 2.25 : 1.
double bannerHeight(double sidebarWidth, double borderWidth);
// The top of the selection indicator, centred on the banner at `index`; 10 when there is none (-1).
double indicatorTop(int index, double bannerHeight);

}  // namespace LeftSidebarGeometry

// A banner shows its image when it has a URL or path and, for a remote URL, the assets cookie
// header to fetch it with.
bool bannerShowsImage(const QString &bannerUrl, const QString &cookieHeader);
