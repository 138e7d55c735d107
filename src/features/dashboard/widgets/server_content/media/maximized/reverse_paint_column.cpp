#include "features/dashboard/widgets/server_content/media/maximized/reverse_paint_column.h"

ReversePaintColumn::ReversePaintColumn(QQuickItem *parent) : QQuickItem(parent) {}

void ReversePaintColumn::itemChange(ItemChange change, const ItemChangeData &value)
{
    if (change == ItemChildAddedChange) {
        QQuickItem *child = value.item;
        connect(child, &QQuickItem::heightChanged, this, &QQuickItem::polish);
        connect(child, &QQuickItem::visibleChanged, this, &QQuickItem::polish);
        polish();
    } else if (change == ItemChildRemovedChange) {
        disconnect(value.item, nullptr, this, nullptr);
        polish();
    }
    QQuickItem::itemChange(change, value);
}

void ReversePaintColumn::geometryChange(const QRectF &newGeometry, const QRectF &oldGeometry)
{
    QQuickItem::geometryChange(newGeometry, oldGeometry);
    if (newGeometry.width() != oldGeometry.width())
        polish();
}

void ReversePaintColumn::updatePolish()
{
    const QList<QQuickItem *> children = childItems();
    qreal y = 0;
    int z = int(children.size());
    for (QQuickItem *child : children) {
        child->setZ(z--);
        if (!child->isVisible())
            continue;
        child->setPosition({0, y});
        child->setWidth(width());
        y += child->height();
    }
    setImplicitHeight(y);
}
