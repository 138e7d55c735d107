#pragma once

#include "shared/services/bool_notifier.h"

class DashboardScreen
{
public:
    // True from the first frame after a dashboard has started until it is disposed or its
    // user logs out; the frame, the title bar and the zoom observe it.
    static BoolNotifier &isVisibleNotifier();
};
