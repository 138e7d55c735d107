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

// Opens one item over the content area of the window of `context`, on the overlay host's page
// stack; returns once the view's route is pushed. The view keeps its own copy of the inputs.
void showMaximizedMediaView(QQuickItem *context, const MaximizedMediaViewInputs &inputs);
