#pragma once

#include <QPointer>
#include <QQuickItem>
#include <memory>

class QQmlComponent;
class QQmlEngine;
class QQuickWindow;

// The application object: the first screen (the dashboard when the sign-in was restored,
// else the sign-in screen) inside the frame of title bar, zoom and capture boundary.
class MyApp
{
public:
    MyApp(bool signedIn, double initialZoom);

    // Starts compiling the frame's QML and the sign-in screen's on the engine's loader thread,
    // so that run() only creates objects. The dashboard compiles when it is first shown. Keep
    // the component until run().
    static std::unique_ptr<QQmlComponent> preload(QQmlEngine &engine);
    // Starts compiling the dashboard the same way, for a start that will most likely show it.
    static std::unique_ptr<QQmlComponent> preloadDashboard(QQmlEngine &engine);

    // Builds the frame into the window; false when it could not be created.
    bool run(QQmlEngine &engine, QQuickWindow &window);
    QQuickItem *root() const { return m_root; }

private:
    bool m_signedIn;
    double m_initialZoom;
    QPointer<QQuickItem> m_root;
};
