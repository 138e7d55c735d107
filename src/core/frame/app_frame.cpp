/*
 * Gives QML a single object for the state of the window frame and for opening and closing dialog
 * pages. Dashboard visibility and full screen are not stored here: the getters read the shared
 * notifiers, whose changes are passed on as signals. Pages are pushed on the overlay host, so
 * setOverlayHost() has to come before pushRecordPage(). The route that a push returns can later be
 * found from an item inside it and asked to close.
 */
#include "core/frame/app_frame.h"

#include <QLoggingCategory>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickWindow>

#include "core/window/services/window_lifecycle_service.h"
#include "core/frame/dashboard_visibility.h"
#include "shared/services/app_services.h"
#include "shared/widgets/qml_service.h"

Q_LOGGING_CATEGORY(lcFrame, "corvalen.frame")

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
    connect(&DashboardVisibility::notifier(), &BoolNotifier::valueChanged, this, &AppFrame::dashboardVisibleChanged);
    connect(&WindowLifecycleService::isFullScreenNotifier(), &BoolNotifier::valueChanged, this, &AppFrame::fullScreenChanged);
    FrameOverlays::setPageHost(this);
}

AppFrame::~AppFrame()
{
    FrameOverlays::unsetPageHost(this);
}

void AppFrame::setOverlayHost(QQuickItem *host)
{
    // Setting the same host again emits nothing, so bindings are not evaluated needlessly.
    if (m_overlayHost == host)
        return;
    m_overlayHost = host;
    emit overlayHostChanged();
}

bool AppFrame::dashboardVisible() const
{
    return DashboardVisibility::notifier().value();
}

bool AppFrame::fullScreen() const
{
    return WindowLifecycleService::isFullScreenNotifier().value();
}

// Takes over the record whatever happens: it is deleted when the page cannot open and becomes a
// child of the route when it does. After a null result the caller must not touch it.
QObject *AppFrame::pushRecordPage(const QObject *context, const QUrl &page, QObject *record, const QVariantMap &options)
{
    QQuickItem *host = m_overlayHost;
    QQmlEngine *engine = host ? qmlEngine(host) : nullptr;
    const auto *item = qobject_cast<const QQuickItem *>(context);
    // A missing host leaves engine null, so host->window() is not reached. A context that is no
    // item, or is in no window yet, is accepted; only one in a different window is refused.
    if (!engine || (item && item->window() && item->window() != host->window())) {
        qCWarning(lcFrame).noquote() << "No page stack to open" << page.fileName() << "on";
        delete record;
        return nullptr;
    }
    // Keeps the QML engine from garbage-collecting the record, whose lifetime is managed here. The
    // component is made its child, so deleting the record frees both.
    QQmlEngine::setObjectOwnership(record, QQmlEngine::CppOwnership);
    auto *component = new QQmlComponent(engine, page, record);
    // Pages come from the resources, which load at once: a page that does not compile would
    // otherwise open as an empty route that nothing closes.
    QVariant route;
    if (!component->isError()) {
        const QVariantMap properties{{QStringLiteral("dialog"), QVariant::fromValue(record)}};
        QMetaObject::invokeMethod(host, "push", Q_RETURN_ARG(QVariant, route), Q_ARG(QVariant, QVariant::fromValue(component)),
                                  Q_ARG(QVariant, properties), Q_ARG(QVariant, options));
    }
    auto *routeObject = route.value<QObject *>();
    // Covers a component with errors, a push that could not be called and one that returned no
    // object. The message is logged first, because deleting the record also deletes the component.
    if (!routeObject) {
        qCWarning(lcFrame).noquote() << page.fileName() << "did not open:" << component->errorString();
        delete record;
        return nullptr;
    }
    record->setParent(routeObject);
    return routeObject;
}

QObject *AppFrame::enclosingRoute(const QQuickItem *item)
{
    // The search starts at the parent, so the item itself is never returned, and the innermost of
    // nested routes wins. A route is recognised by its requestClose function and closing property,
    // not by its type; renaming either in QML breaks this.
    for (QQuickItem *at = item ? item->parentItem() : nullptr; at; at = at->parentItem()) {
        const QMetaObject *meta = at->metaObject();
        if (meta->indexOfMethod("requestClose(QVariant)") >= 0 && meta->indexOfProperty("closing") >= 0)
            return at;
    }
    return nullptr;
}

bool AppFrame::requestRouteClose(QObject *route)
{
    if (!route || route->property("closing").toBool())
        return false;
    QVariant granted;
    // The route's close is a QML function: every argument and its result are variants.
    if (!QMetaObject::invokeMethod(route, "requestClose", Q_RETURN_ARG(QVariant, granted), Q_ARG(QVariant, QVariant()))) {
        qCWarning(lcFrame) << "A dialog route did not take a close request";
        return false;
    }
    // A route that returns nothing leaves an empty variant, which reads as false: not granted.
    return granted.toBool();
}
