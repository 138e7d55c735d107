#pragma once

#include <QCoroTask>
#include <QPointer>
#include <QQmlEngine>
#include <QQuickWindow>
#include <memory>

#include "my_app.h"

class SecureStorage;

// The start-up sequence after the UI toolkit exists: HTTP client and cookie jar, media engine,
// window manager, volume, stored window values, the window preparation (not awaited), window
// events, sign-in restore, the application object and the update checker.
class StartUp
{
public:
    explicit StartUp(SecureStorage &store);
    ~StartUp();

    QCoro::Task<void> run();

    // Loads the main window and hands it to the window manager and the key dispatcher.
    static QQuickWindow *createWindow(QQmlEngine &engine);
    QQuickWindow *window() const { return m_window; }

private:
    SecureStorage &m_store;
    QQmlEngine m_engine;
    QPointer<QQuickWindow> m_window;
    std::unique_ptr<MyApp> m_app;
};
