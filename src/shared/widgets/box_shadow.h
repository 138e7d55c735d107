#pragma once

#include <QColor>
#include <QImage>
#include <QQuickItem>
#include <QtQml/qqmlregistration.h>

// The standard shadow of cards, buttons, tooltips, menus and placeholders, drawn under a
// rounded box of this item's size: three layers of black, alpha 0x1A at (0, 1) blur 3, 0x33 at
// (0, 4) blur 6, and 0x33 at (0, 12) blur 6 with the box shrunk by 4 (a negative spread, which
// Qt5Compat's DropShadow cannot do). The blurred picture is made once per size and shared. With a
// `fill`, the box itself is painted into the picture too: a card is then one textured draw
// instead of its shadow and a rectangle blended over it.
class BoxShadow : public QQuickItem
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(qreal radius READ radius WRITE setRadius NOTIFY radiusChanged)
    // Corner radius of the two bottom corners; negative means the same as `radius`.
    Q_PROPERTY(qreal bottomRadius READ bottomRadius WRITE setBottomRadius NOTIFY bottomRadiusChanged)
    // The box's own colour, drawn over the shadow with the same corners; transparent: none.
    Q_PROPERTY(QColor fill READ fill WRITE setFill NOTIFY fillChanged)

public:
    explicit BoxShadow(QQuickItem *parent = nullptr);

    qreal radius() const { return m_radius; }
    void setRadius(qreal radius);
    qreal bottomRadius() const { return m_bottomRadius; }
    void setBottomRadius(qreal radius);
    QColor fill() const { return m_fill; }
    void setFill(const QColor &fill);

    // How far the shadow reaches beyond the box on any side.
    static int margin();
    // The shadow of a box of the given size, for a picture `margin()` larger on every side. The
    // item draws a large box from the picture of a small one, stretched in the middle.
    static QImage render(QSize box, qreal radius, qreal bottomRadius, qreal devicePixelRatio, const QColor &fill = Qt::transparent);

signals:
    void radiusChanged();
    void bottomRadiusChanged();
    void fillChanged();

protected:
    QSGNode *updatePaintNode(QSGNode *old, UpdatePaintNodeData *) override;
    void geometryChange(const QRectF &newGeometry, const QRectF &oldGeometry) override;

private:
    qreal m_radius = 0;
    qreal m_bottomRadius = -1;
    QColor m_fill = Qt::transparent;
    bool m_dirty = true;
};
