#include "features/dashboard/widgets/server_content/media/maximized/reverse_paint_column.h"

ReversePaintColumn::ReversePaintColumn(QQuickItem *parent) : QQuickItem(parent) {}

// ~QQuickItem unparents the children after this part of the object is gone, and each child's
// visibleChanged would then call relayout() on what is no longer a ReversePaintColumn.
ReversePaintColumn::~ReversePaintColumn()
{
    const QList<QQuickItem *> children = childItems();
    for (QQuickItem *child : children)
        disconnect(child, nullptr, this, nullptr);
}

void ReversePaintColumn::itemChange(ItemChange change, const ItemChangeData &value)
{
    if (change == ItemChildAddedChange) {
        QQuickItem *child = value.item;
        connect(child, &QQuickItem::heightChanged, this, &ReversePaintColumn::relayout);
        connect(child, &QQuickItem::visibleChanged, this, &ReversePaintColumn::relayout);
        relayout();
    } else if (change == ItemChildRemovedChange) {
        disconnect(value.item, nullptr, this, nullptr);
        relayout();
    }
    QQuickItem::itemChange(change, value);
}

void ReversePaintColumn::componentComplete()
{
    QQuickItem::componentComplete();
    relayout();
}

void ReversePaintColumn::geometryChange(const QRectF &newGeometry, const QRectF &oldGeometry)
{
    QQuickItem::geometryChange(newGeometry, oldGeometry);
    if (newGeometry.width() != oldGeometry.width())
        relayout();
}

// At once rather than at the next polish: a list reads a new delegate's height as soon as it
// is made, and one that read 0 there would make a delegate for every row down the view.
void ReversePaintColumn::relayout()
{
    if (!isComponentComplete())
        return;
    if (m_layingOut) {
        m_again = true;
        return;
    }
    m_layingOut = true;
    // A child that changes its height as it gets its width asks again; a few rounds settle it.
    for (int round = 0; round < 4; ++round) {
        m_again = false;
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
        if (!m_again)
            break;
    }
    m_layingOut = false;
}
