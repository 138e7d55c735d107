#pragma once

#include <QQuickItem>
#include <QString>

// The first item of this object name at or below `item` in the visual tree: Repeater delegates
// and pop-ups in an overlay have no QObject parent to be found by.
inline QQuickItem *findItemBelow(QQuickItem *item, const QString &name)
{
    if (item->objectName() == name)
        return item;
    for (QQuickItem *child : item->childItems()) {
        if (QQuickItem *found = findItemBelow(child, name))
            return found;
    }
    return nullptr;
}
