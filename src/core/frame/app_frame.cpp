#include "core/frame/app_frame.h"

#include <QQmlEngine>

#include "core/window/services/window_lifecycle_service.h"
#include "features/dashboard/screens/dashboard_screen.h"
#include "shared/services/app_services.h"
#include "shared/widgets/qml_service.h"

AppFrame &AppFrame::instance()
{
    return AppServices::get<AppFrame>();
}

AppFrame *AppFrame::create(QQmlEngine *, QJSEngine *)
{
    return qmlService(instance());
}

AppFrame::AppFrame()
{
    connect(&DashboardScreen::isVisibleNotifier(), &BoolNotifier::valueChanged, this, &AppFrame::dashboardVisibleChanged);
    connect(&WindowLifecycleService::isFullScreenNotifier(), &BoolNotifier::valueChanged, this, &AppFrame::fullScreenChanged);
}

void AppFrame::setOverlayHost(QQuickItem *host)
{
    if (m_overlayHost == host)
        return;
    m_overlayHost = host;
    emit overlayHostChanged();
}

bool AppFrame::dashboardVisible() const
{
    return DashboardScreen::isVisibleNotifier().value();
}

bool AppFrame::fullScreen() const
{
    return WindowLifecycleService::isFullScreenNotifier().value();
}
