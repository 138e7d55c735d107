#include "core/frame/app_navigator.h"

#include <QQmlEngine>

AppNavigator &AppNavigator::instance()
{
    static AppNavigator *navigator = new AppNavigator;
    return *navigator;
}

AppNavigator *AppNavigator::create(QQmlEngine *, QJSEngine *)
{
    AppNavigator *navigator = &instance();
    QQmlEngine::setObjectOwnership(navigator, QQmlEngine::CppOwnership);
    return navigator;
}

void AppNavigator::replaceScreen(Screen screen)
{
    m_screen = screen;
    emit screenChanged();
}
