/*
 * Derives the item's position from the target's geometry. Property setters, size changes, a new
 * parent and the window's per-frame signal lead to follow(), which does nothing until there is
 * both a target and a parent.
 */
#include "core/frame/overlay_anchor.h"

#include <QQuickWindow>

OverlayAnchor::OverlayAnchor(QQuickItem *parent) : QQuickItem(parent)
{
    connect(this, &QQuickItem::widthChanged, this, &OverlayAnchor::follow);
    connect(this, &QQuickItem::heightChanged, this, &OverlayAnchor::follow);
}

void OverlayAnchor::setTarget(QQuickItem *target)
{
    if (m_target == target)
        return;
    m_target = target;
    emit targetChanged();
    follow();
}

void OverlayAnchor::setTargetAnchor(QPointF anchor)
{
    if (m_targetAnchor == anchor)
        return;
    m_targetAnchor = anchor;
    emit targetAnchorChanged();
    follow();
}

void OverlayAnchor::setFollowerAnchor(QPointF anchor)
{
    if (m_followerAnchor == anchor)
        return;
    m_followerAnchor = anchor;
    emit followerAnchorChanged();
    follow();
}

void OverlayAnchor::setOffset(QPointF offset)
{
    if (m_offset == offset)
        return;
    m_offset = offset;
    emit offsetChanged();
    follow();
}

void OverlayAnchor::follow()
{
    QQuickItem *parent = parentItem();
    // A deleted target reads as null through the QPointer; the item then stays where it last was.
    if (!m_target || !parent)
        return;
    // A target of 100 by 40 with the default anchor (0, 1) gives (0, 40), its bottom left corner.
    const QPointF onTarget(m_target->width() * m_targetAnchor.x(), m_target->height() * m_targetAnchor.y());
    // Added after the mapping, so the offset is in the parent's units and a scaled target does not
    // scale it.
    const QPointF inParent = m_target->mapToItem(parent, onTarget) + m_offset;
    const QPointF ownAnchor(width() * m_followerAnchor.x(), height() * m_followerAnchor.y());
    setPosition(inParent - ownAnchor);
}

void OverlayAnchor::itemChange(ItemChange change, const ItemChangeData &value)
{
    QQuickItem::itemChange(change, value);
    if (change == ItemSceneChange)
        connectWindow(value.window);
    else if (change == ItemParentHasChanged)
        follow();
}

void OverlayAnchor::connectWindow(QQuickWindow *window)
{
    // Without this the window left behind would go on moving the item.
    disconnect(m_frameConnection);
    if (window)
        m_frameConnection = connect(window, &QQuickWindow::afterAnimating, this, &OverlayAnchor::follow);
    follow();
}
