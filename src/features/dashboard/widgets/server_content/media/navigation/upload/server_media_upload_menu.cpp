#include "server_media_upload_menu.h"

#include <QLoggingCategory>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickWindow>

#include "core/frame/app_frame.h"

Q_LOGGING_CATEGORY(lcUploadMenu, "corvalen.upload.menu")

void ServerMediaUploadMenu::show(QQuickItem *place, const QString &serverId, const QJSValue &uploaded,
                                 const QJSValue &storageChanged)
{
    QQuickItem *host = AppFrame::instance().overlayHost();
    QQmlEngine *engine = host ? qmlEngine(host) : nullptr;
    if (!engine || (place && place->window() && place->window() != host->window())) {
        qCWarning(lcUploadMenu) << "No page stack to open the upload dialog on";
        return;
    }
    auto *page = new QQmlComponent(
        engine, QUrl(QStringLiteral("qrc:/qt/qml/Corvalen/features/dashboard/widgets/server_content/media/navigation/upload/ServerMediaUploadDialog.qml")));
    const QVariantMap properties{{QStringLiteral("serverId"), serverId},
                                 {QStringLiteral("uploadedAction"), QVariant::fromValue(uploaded)},
                                 {QStringLiteral("storageChangedAction"), QVariant::fromValue(storageChanged)}};
    const QVariantMap options{{QStringLiteral("barrierDismissible"), true},
                              {QStringLiteral("barrierLabel"), QStringLiteral("Close Upload Menu")}};
    QVariant route;
    QMetaObject::invokeMethod(host, "push", Q_RETURN_ARG(QVariant, route), Q_ARG(QVariant, QVariant::fromValue(page)),
                              Q_ARG(QVariant, properties), Q_ARG(QVariant, options));
    auto *routeObject = route.value<QObject *>();
    if (!routeObject) {
        qCWarning(lcUploadMenu).noquote() << "Upload dialog did not open:" << page->errorString();
        delete page;
        return;
    }
    // The page's component lives as long as its route.
    page->setParent(routeObject);
    emit opened(place, serverId, uploaded, storageChanged);
}
