/*
 * Shares one flag under a type of its own, apart from other BoolNotifier services.
 */
#include "core/frame/dashboard_visibility.h"

#include "shared/services/app_services.h"

namespace {
struct DashboardVisibleNotifier : BoolNotifier
{
};
} // namespace

BoolNotifier &DashboardVisibility::notifier()
{
    return AppServices::get<DashboardVisibleNotifier>();
}
