#pragma once

#include <QList>
#include <QString>
#include <optional>

#include "features/dashboard/services/media/server_media_item.h"
#include "features/dashboard/services/members/server_member.h"

// The media of one tab.
struct GetServerMediaData
{
    QList<ServerMediaItem> media;
    qint64 count = 0;
    QString mediaContext;

    static GetServerMediaData fromJson(const JsonObject &json);
};

// A server's storage quota and use, in bytes and item counts.
struct GetServerStorageData
{
    qint64 capacityBytes = 0;
    qint64 occupiedBytes = 0;
    qint64 reservedBytes = 0;
    qint64 reservedCount = 0;
    qint64 videosBytes = 0;
    qint64 imagesBytes = 0;
    qint64 audioBytes = 0;
    qint64 videosCount = 0;
    qint64 imagesCount = 0;
    qint64 audioCount = 0;

    static GetServerStorageData fromJson(const JsonObject &json);
};

struct GetServerStorageResponse
{
    std::optional<GetServerStorageData> storageData;
    static GetServerStorageResponse fromJson(const JsonObject &json);
};

// Everything the dashboard shows for one server and tab.
struct GetServerDashboardResponse
{
    std::optional<QString> bannerUrl;
    std::optional<GetServerMediaData> mediaData;
    std::optional<GetServerMembersData> membersData;
    std::optional<GetServerStorageData> storageData;

    static GetServerDashboardResponse fromJson(const JsonObject &json);
};
