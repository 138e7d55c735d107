#pragma once

#include <QQuickItem>
#include <QtQml/qqmlregistration.h>

// A column that stretches its visible children to its width and stacks them top to bottom,
// but paints them from the last to the first: an earlier child lies over the later ones where
// they overlap (a comment card over the strip of its action card that reaches up under it, and
// over the replies below). Nothing is clipped. Its implicit height is that of the stack.
class ReversePaintColumn : public QQuickItem
{
    Q_OBJECT
    QML_ELEMENT

public:
    explicit ReversePaintColumn(QQuickItem *parent = nullptr);
    ~ReversePaintColumn() override;

protected:
    void itemChange(ItemChange change, const ItemChangeData &value) override;
    void geometryChange(const QRectF &newGeometry, const QRectF &oldGeometry) override;
    void componentComplete() override;

private:
    void relayout();

    bool m_layingOut = false;
    bool m_again = false;
};
