#pragma once

#include <QtGlobal>

#include <functional>

// Close actions of the pop-ups that are open now (context menus, the user-tab menu, the
// accent-colour menu), so that a zoom change or a new dialog can close them all at once.
// Each pop-up registers under its own address; registering again keeps one entry in its place.
// UI thread only.
class OpenMenus
{
public:
    using CloseAction = std::function<void()>;

    static void add(const void *owner, CloseAction close);
    static void remove(const void *owner);
    // Runs every close action once, oldest first. Each pop-up's close action removes its own
    // entry; the loop runs over a copy, so that is safe.
    static void dismissAll();
    static qsizetype count();
};
