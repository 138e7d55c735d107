/*
 * Forwards window actions from QML to WindowManager and CustomTitleBar and keeps no window state
 * of its own. Both properties are read from the manager each time, and windowStateChanged, which
 * merges six of its signals, tells bindings when to read them again.
 */
#include "core/window/widgets/window_controls.h"

#include <QQmlEngine>

#include "core/window/services/window_manager.h"
#include "core/window/widgets/custom_title_bar.h"

// The QML engine gets the singleton here, as the constructor is private, and takes ownership of
// it.
WindowControls *WindowControls::create(QQmlEngine *, QJSEngine *)
{
    return new WindowControls;
}

WindowControls::WindowControls()
{
    WindowManager &manager = WindowManager::instance();
    for (auto signal : {&WindowManager::maximized, &WindowManager::unmaximized, &WindowManager::minimized,
                        &WindowManager::restored, &WindowManager::enteredFullScreen, &WindowManager::leftFullScreen})
        connect(&manager, signal, this, &WindowControls::windowStateChanged);
}

bool WindowControls::maximized() const
{
    return WindowManager::instance().isMaximized();
}

bool WindowControls::resizable() const
{
    const WindowManager &manager = WindowManager::instance();
    return !manager.isMaximized() && !manager.isFullScreen();
}

void WindowControls::startMove()
{
    WindowManager::instance().startDragging();
}

// edges combines Qt::Edge flags: the top left corner is 1 + 2 = 3.
void WindowControls::startResize(int edges)
{
    WindowManager::instance().startResizing(Qt::Edges(edges));
}

void WindowControls::toggleMaximize()
{
    WindowManager &manager = WindowManager::instance();
    if (manager.isMaximized())
        manager.unmaximize();
    else
        manager.maximize();
}

void WindowControls::toggleMinimize()
{
    WindowManager &manager = WindowManager::instance();
    // Tested first, since minimize() on a minimized window would change nothing.
    if (manager.isMinimized())
        manager.restore();
    else
        manager.minimize();
}

void WindowControls::close()
{
    WindowManager::instance().close();
}

void WindowControls::addServer()
{
    CustomTitleBar::instance().addServer();
}
