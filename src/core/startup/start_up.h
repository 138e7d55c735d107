#pragma once

#include <QCoroTask>
#include <QPointer>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickWindow>
#include <memory>

#include "core/startup/my_app.h"
#include "shared/utils/supported_formats_table.h"

class SecureStorage;
class TokenRefresher;

// The start-up sequence after the UI toolkit exists: HTTP client and cookie jar, media engine,
// window manager, volume, stored window values, the window preparation (not awaited), window
// events, sign-in restore (its renewal sent before the window is made), the application object,
// and the update checker once the first screen's first frame is on screen; once that screen has
// settled, the memory that building it freed goes back to the system.
class StartUp
{
public:
    static constexpr int kSettleDelay = 3000;

    // The refresher renews the access token for the HTTP client; both outlive the start-up.
    // The format pills show `formats`.
    StartUp(SecureStorage &store, TokenRefresher &refresher, const SupportedFormatsTable &formats);
    ~StartUp();

    // A window or frame that cannot be built, or a step that throws, is logged and ends the
    // event loop with status 1.
    QCoro::Task<void> run();

    QQuickWindow *window() const { return m_window; }
    // Tests only: the main window's QML in place of the product's.
    void setWindowUrlForTests(const QUrl &url) { m_windowUrl = url; }

private:
    // False when the window or the frame could not be built.
    QCoro::Task<bool> runSteps();
    void fail();
    // Loads the main window and hands it to the window manager and the key dispatcher; starts
    // compiling the frame, and the dashboard for a stored session, beside it.
    QQuickWindow *createWindow(bool storedSession);

    SecureStorage &m_store;
    TokenRefresher &m_refresher;
    SupportedFormatsTable m_formats;
    QUrl m_windowUrl{QStringLiteral("qrc:/qt/qml/Corvalen/Main.qml")};
    QQmlEngine m_engine;
    QPointer<QQuickWindow> m_window;
    std::unique_ptr<QQmlComponent> m_framePreload;
    std::unique_ptr<QQmlComponent> m_dashboardPreload;
    std::unique_ptr<MyApp> m_app;
};
