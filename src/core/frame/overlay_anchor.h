#pragma once

#include <QPointF>
#include <QPointer>
#include <QQuickItem>
#include <QtQml/qqmlregistration.h>

// Places a pop-up of the overlay host next to a target item elsewhere in the tree and keeps it
// there while the target moves (scrolling, animations, resizes): the point `followerAnchor` of
// this item (fractions of its size) lies on the point `targetAnchor` of the target, moved by
// `offset`. The position is recomputed once per frame, before the scene is synchronised.
class OverlayAnchor : public QQuickItem
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QQuickItem *target READ target WRITE setTarget NOTIFY targetChanged)
    Q_PROPERTY(QPointF targetAnchor READ targetAnchor WRITE setTargetAnchor NOTIFY targetAnchorChanged)
    Q_PROPERTY(QPointF followerAnchor READ followerAnchor WRITE setFollowerAnchor NOTIFY followerAnchorChanged)
    Q_PROPERTY(QPointF offset READ offset WRITE setOffset NOTIFY offsetChanged)
public:
    explicit OverlayAnchor(QQuickItem *parent = nullptr);

    QQuickItem *target() const { return m_target; }
    void setTarget(QQuickItem *target);
    QPointF targetAnchor() const { return m_targetAnchor; }
    void setTargetAnchor(QPointF anchor);
    QPointF followerAnchor() const { return m_followerAnchor; }
    void setFollowerAnchor(QPointF anchor);
    QPointF offset() const { return m_offset; }
    void setOffset(QPointF offset);

    // Moves this item to where the anchors put it now.
    Q_INVOKABLE void follow();

signals:
    void targetChanged();
    void targetAnchorChanged();
    void followerAnchorChanged();
    void offsetChanged();

protected:
    void itemChange(ItemChange change, const ItemChangeData &value) override;

private:
    void connectWindow(QQuickWindow *window);

    QPointer<QQuickItem> m_target;
    QPointF m_targetAnchor{0, 1};
    QPointF m_followerAnchor{0, 0};
    QPointF m_offset;
    QMetaObject::Connection m_frameConnection;
};
