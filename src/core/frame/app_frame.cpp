#include "core/frame/app_frame.h"

#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickWindow>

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

QObject *AppFrame::pushRecordPage(const QObject *context, const QUrl &page, QObject *record, QString *error,
                                  const QVariantMap &options)
{
    QQuickItem *host = m_overlayHost;
    QQmlEngine *engine = host ? qmlEngine(host) : nullptr;
    const auto *item = qobject_cast<const QQuickItem *>(context);
    if (!engine || (item && item->window() && item->window() != host->window()))
        return nullptr;
    QQmlEngine::setObjectOwnership(record, QQmlEngine::CppOwnership);
    auto *component = new QQmlComponent(engine, page, record);
    const QVariantMap properties{{QStringLiteral("dialog"), QVariant::fromValue(record)}};
    QVariant route;
    QMetaObject::invokeMethod(host, "push", Q_RETURN_ARG(QVariant, route), Q_ARG(QVariant, QVariant::fromValue(component)),
                              Q_ARG(QVariant, properties), Q_ARG(QVariant, options));
    auto *routeObject = route.value<QObject *>();
    if (!routeObject) {
        if (error)
            *error = component->errorString();
        delete component;
        return nullptr;
    }
    record->setParent(routeObject);
    return routeObject;
}
