#pragma once

#include <QList>
#include <QPointer>
#include <QQuickItem>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

#include "features/dashboard/models/server_media_tab.h"
#include "features/dashboard/screens/dashboard_requests.h"
#include "features/dashboard/services/media/server_media_item.h"
#include "features/dashboard/services/members/server_member.h"

// What the maximized view is opened with.
struct MaximizedMediaViewInputs
{
    QString serverId;
    ServerMediaItem item;
    ServerMember uploader;
    ServerMediaTab mediaTab = ServerMediaTab::videos;
    std::optional<QString> mediaCookieHeader;
    std::optional<QString> assetsCookieHeader;
    std::optional<QString> currentUserId;
    std::optional<QString> currentUserAvatar;
    QList<ServerMember> members;
    std::shared_ptr<const DashboardRequests> requests;
    std::function<void()> onRefresh;
};

// Opens one item over the content area. The view itself is not built yet, so this opens nothing.
void showMaximizedMediaView(QQuickItem *context, const MaximizedMediaViewInputs &inputs);
