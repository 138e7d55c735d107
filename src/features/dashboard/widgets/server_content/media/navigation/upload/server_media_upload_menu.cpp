#include "server_media_upload_menu.h"

#include <QLoggingCategory>

#include "core/frame/app_frame.h"

Q_LOGGING_CATEGORY(lcUploadMenu, "corvalen.upload.menu")

void ServerMediaUploadMenu::show(QQuickItem *place, const QString &serverId, const QJSValue &uploaded,
                                 const QJSValue &storageChanged)
{
    auto *request = new ServerMediaUploadRequest(serverId, uploaded, storageChanged);
    QString error;
    QObject *route = AppFrame::instance().pushRecordPage(
        place,
        QUrl(QStringLiteral("qrc:/qt/qml/Corvalen/features/dashboard/widgets/server_content/media/navigation/upload/ServerMediaUploadDialog.qml")),
        request, &error,
        {{QStringLiteral("barrierDismissible"), true}, {QStringLiteral("barrierLabel"), QStringLiteral("Close Upload Menu")}});
    if (!route) {
        if (error.isEmpty())
            qCWarning(lcUploadMenu) << "No page stack to open the upload dialog on";
        else
            qCWarning(lcUploadMenu).noquote() << "Upload dialog did not open:" << error;
        delete request;
        return;
    }
    emit opened(place, serverId, uploaded, storageChanged);
}
