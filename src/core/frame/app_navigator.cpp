/*
 * Keeps the current screen as one shared value and signals whenever replaceScreen() is called,
 * even when the screen stays the same.
 */
#include "core/frame/app_navigator.h"

#include <QQmlEngine>

#include "shared/services/app_services.h"
#include "shared/widgets/qml_service.h"

AppNavigator &AppNavigator::instance()
{
    return AppServices::get<AppNavigator>();
}

AppNavigator *AppNavigator::create(QQmlEngine *, QJSEngine *)
{
    return qmlService(instance());
}

void AppNavigator::replaceScreen(Screen screen)
{
    m_screen = screen;
    emit screenChanged();
}
