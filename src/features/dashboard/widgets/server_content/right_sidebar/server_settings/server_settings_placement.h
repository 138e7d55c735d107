#pragma once

#include <QObject>
#include <QPointF>
#include <QQuickItem>
#include <QSizeF>
#include <QtQml/qqmlregistration.h>

// What the Members and Bans cards ask while placing their option menus: where the menu goes,
// and the dialog route that holds the card (the menu fades with it).
class ServerSettingsPlacement : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    using QObject::QObject;

    Q_INVOKABLE static QPointF memberMenuPosition(QPointF pointer, qreal rightLimit, QSizeF menuSize);
    Q_INVOKABLE static QPointF bannedUserMenuPosition(QPointF pointer, QSizeF menuSize);
    // The modal route that shows `item`; null outside a dialog.
    Q_INVOKABLE static QQuickItem *enclosingRoute(QQuickItem *item);
    // The notification layer of the central menu around `item`; null outside one.
    Q_INVOKABLE static QQuickItem *notificationOverlayOf(QQuickItem *item);
};
