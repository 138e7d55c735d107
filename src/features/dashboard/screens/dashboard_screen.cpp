/*
 * Forwards to the notifier that DashboardVisibility provides in core/frame.
 */
#include "features/dashboard/screens/dashboard_screen.h"

#include "core/frame/dashboard_visibility.h"

BoolNotifier &DashboardScreen::isVisibleNotifier()
{
    return DashboardVisibility::notifier();
}
