#pragma once

#include <QDebug>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickWindow>
#include <memory>

#include "core/startup/app_fonts.h"
#include "core/window/services/window_lifecycle_service.h"
#include "core/window/services/window_manager.h"
#include "shared/services/early_key_dispatcher.h"

// The product's main window as start-up builds it, for tests of the frame and its screens: the
// fonts loaded, Main.qml made on `engine`, the window manager and the key dispatcher attached,
// out of full screen. Null, with the reason logged, when the window does not build.
inline std::unique_ptr<QQuickWindow> bootMainWindow(QQmlEngine &engine)
{
    AppFonts::load();
    engine.addImportPath(QStringLiteral("qrc:/qt/qml"));
    QQmlComponent component(&engine, QUrl(QStringLiteral("qrc:/qt/qml/Corvalen/Main.qml")));
    std::unique_ptr<QQuickWindow> window(qobject_cast<QQuickWindow *>(component.create()));
    if (!window) {
        qWarning().noquote() << component.errorString();
        return nullptr;
    }
    WindowManager::instance().attach(window.get());
    EarlyKeyDispatcher::instance().install(window.get());
    WindowLifecycleService::isFullScreenNotifier().setValue(false);
    return window;
}
