#include "features/dashboard/screens/dashboard_screen.h"

#include "shared/services/app_services.h"

namespace {
struct DashboardVisibleNotifier : BoolNotifier
{
};
} // namespace

BoolNotifier &DashboardScreen::isVisibleNotifier()
{
    return AppServices::get<DashboardVisibleNotifier>();
}
