#pragma once

#include "shared/services/bool_notifier.h"

// Whether a dashboard shows, for the frame, the title bar and the zoom, which sit below the
// dashboard: the dashboard reports it here and they observe it, without knowing the dashboard.
class DashboardVisibility
{
public:
    static BoolNotifier &notifier();
};
