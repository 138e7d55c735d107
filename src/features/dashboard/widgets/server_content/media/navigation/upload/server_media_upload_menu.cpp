/*
 * Wraps the server id and both callbacks in one request object, pushes the dialog page with it
 * over `place`, and emits `opened` only when the push returned a page.
 */
#include "server_media_upload_menu.h"

#include "core/frame/app_frame.h"

void ServerMediaUploadMenu::showServerMediaUploadMenu(QQuickItem *place, const QString &serverId, const QJSValue &uploaded,
                                                      const QJSValue &storageChanged)
{
    auto *request = new ServerMediaUploadRequest(serverId, uploaded, storageChanged);
    QObject *route = AppFrame::instance().pushRecordPage(
        place,
        QUrl(QStringLiteral("qrc:/qt/qml/Corvalen/features/dashboard/widgets/server_content/media/navigation/upload/ServerMediaUploadDialog.qml")),
        request,
        {{QStringLiteral("barrierDismissible"), true}, {QStringLiteral("barrierLabel"), QStringLiteral("Close Upload Menu")}});
    // A null route means no page to announce.
    if (!route)
        return;
    emit opened(place, serverId, uploaded, storageChanged);
}
