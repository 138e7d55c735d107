/*
 * Gives QML stateless calls for menu positions, the enclosing route and the notification overlay,
 * each passed on to a C++ helper.
 */
#include "features/dashboard/widgets/server_content/right_sidebar/server_settings/server_settings_placement.h"

#include "core/frame/app_frame.h"
#include "features/dashboard/widgets/central_menu/central_menu_state.h"
#include "features/dashboard/widgets/server_content/right_sidebar/server_settings/utils/server_settings_texts.h"

QPointF ServerSettingsPlacement::memberMenuPosition(QPointF pointer, qreal rightLimit, QSizeF menuSize)
{
    return ServerSettingsTexts::memberMenuPosition(pointer, rightLimit, menuSize);
}

QPointF ServerSettingsPlacement::bannedUserMenuPosition(QPointF pointer, QSizeF menuSize)
{
    return ServerSettingsTexts::bannedUserMenuPosition(pointer, menuSize);
}

QQuickItem *ServerSettingsPlacement::enclosingRoute(QQuickItem *item)
{
    // The cast gives null both when no route is found and when the route is not a QQuickItem.
    return qobject_cast<QQuickItem *>(AppFrame::enclosingRoute(item));
}

QQuickItem *ServerSettingsPlacement::notificationOverlayOf(QQuickItem *item)
{
    // A null item skips the lookup and ends like one outside a menu.
    CentralMenuState *menu = item ? CentralMenuState::enclosing(item) : nullptr;
    return menu ? menu->notificationOverlay() : nullptr;
}
