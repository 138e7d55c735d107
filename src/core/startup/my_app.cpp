/*
 * Compiles the application frame's QML ahead of time and later builds it into an existing window.
 * The preload functions only start asynchronous compilation and hand the component to the caller;
 * run() then loads the same frame URL, picks the first screen and attaches the created item to the
 * window.
 */
#include "core/startup/my_app.h"

#include <QLoggingCategory>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickWindow>

#include "core/frame/app_navigator.h"

Q_LOGGING_CATEGORY(lcApp, "corvalen.app")

namespace {
QUrl frameUrl() { return QUrl(QStringLiteral("qrc:/qt/qml/Corvalen/MyApp.qml")); }
// The file the frame names for its dashboard screen.
QUrl dashboardUrl() { return QUrl(QStringLiteral("qrc:/qt/qml/Corvalen/features/dashboard/screens/DashboardScreen.qml")); }
} // namespace

std::unique_ptr<QQmlComponent> MyApp::preload(QQmlEngine &engine)
{
    return std::make_unique<QQmlComponent>(&engine, frameUrl(), QQmlComponent::Asynchronous);
}

std::unique_ptr<QQmlComponent> MyApp::preloadDashboard(QQmlEngine &engine)
{
    return std::make_unique<QQmlComponent>(&engine, dashboardUrl(), QQmlComponent::Asynchronous);
}

MyApp::MyApp(bool signedIn, double initialZoom) : m_signedIn(signedIn), m_initialZoom(initialZoom) {}

bool MyApp::run(QQmlEngine &engine, QQuickWindow &window)
{
    // Set before the frame is created, so the navigator already has its first screen when the QML
    // is built.
    AppNavigator::instance().setInitialScreen(m_signedIn ? AppNavigator::Screen::Dashboard : AppNavigator::Screen::Auth);
    QQmlComponent component(&engine, frameUrl());
    // Qt 6.4 crashes creating a component that failed to load.
    QObject *object = component.isReady()
        ? component.createWithInitialProperties({{QStringLiteral("initialZoom"), m_initialZoom}})
        : nullptr;
    auto *root = qobject_cast<QQuickItem *>(object);
    if (!root) {
        qCCritical(lcApp) << "Cannot build the application frame:" << component.errorString();
        // An object that is not a QQuickItem is discarded here; when nothing was created, deleting
        // null does nothing.
        delete object;
        return false;
    }
    QQmlEngine::setObjectOwnership(root, QQmlEngine::CppOwnership);
    // The QObject parent ties the frame's lifetime to the window's content; the visual parent puts
    // it in the scene. Neither implies the other.
    root->setParent(window.contentItem());
    root->setParentItem(window.contentItem());
    m_root = root;
    return true;
}
