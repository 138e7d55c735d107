#pragma once

#include <QCoroTask>
#include <QPointer>
#include <QQmlApplicationEngine>
#include <QQuickWindow>
#include <memory>

#include "core/startup/services/startup_window_values.h"
#include "my_app.h"

class SecureStorage;

// The start-up sequence after the UI toolkit exists: HTTP client and cookie jar, media engine,
// window manager, volume, stored window values, the window preparation (not awaited), window
// events, sign-in restore, the application object and the update checker.
class StartUp
{
public:
    explicit StartUp(SecureStorage &store);

    QCoro::Task<void> run();

    QQuickWindow *window() const { return m_window; }
    MyApp *app() const { return m_app.get(); }

    static QCoro::Task<StoredWindowValues> readWindowValues(SecureStorage &store);
    // The window preparation and its window-ready step.
    static void prepareWindow(const StartupWindowValues &values);

private:
    bool createWindow();

    SecureStorage &m_store;
    QQmlApplicationEngine m_engine;
    QPointer<QQuickWindow> m_window;
    std::unique_ptr<MyApp> m_app;
};
