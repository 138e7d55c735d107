#include "server_media_upload_menu.h"

void ServerMediaUploadMenu::show(QQuickItem *place, const QString &serverId, const QJSValue &uploaded,
                                 const QJSValue &storageChanged)
{
    emit opened(place, serverId, uploaded, storageChanged);
}
