#pragma once

#include <functional>

// The title bar's add-server slot: the dashboard fills it while it exists, the title bar's
// add-server button runs it when it is set.
class CustomTitleBar
{
public:
    static std::function<void()> onAddServer;
};
