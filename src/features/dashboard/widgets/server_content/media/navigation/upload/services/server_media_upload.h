#pragma once

#include <QCoroTask>
#include <QPointer>
#include <QString>
#include <functional>

#include "features/dashboard/widgets/server_content/media/navigation/upload/services/upload_transfer.h"

// One attempt of the media upload: reserve it with the API, post the file to object storage,
// verify it, hand it to the dashboard. Whatever happens it leaves the storage figures fresh and
// withdraws a reservation that was not verified, also after the form is gone.
struct ServerMediaUploadInput
{
    QString serverId;
    QString title;
    QString description;
    QString filePath;
    QString fileName;
    std::function<void()> onStorageChanged;
};

QCoro::Task<void> uploadServerMedia(QPointer<UploadTransfer> form, ServerMediaUploadInput input);
