#pragma once

#include <QPoint>
#include <QQuickItem>

// The scene point at the middle of `item`, where a test clicks or hovers it.
inline QPoint centreOf(QQuickItem *item)
{
    return item->mapToScene(QPointF(item->width() / 2, item->height() / 2)).toPoint();
}
