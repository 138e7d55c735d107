#pragma once

#include <QColor>
#include <QQuickItem>
#include <QtQml/qqmlregistration.h>

// One edge of a scroll fade over a known backdrop: where the view is masked toward its outer
// edge, this blends what is drawn below the item back toward `backdrop` instead, with no
// offscreen pass. The result is that of the mask whenever `backdrop` is all that lies behind
// the view in the surface it is drawn into (a window, or a layer cleared to transparent), also
// when that colour is translucent: each pixel becomes drawn × f + backdrop × (1 − f), f rising
// from 0 at the outer edge to 1 at the inner one. Opaque or not, it draws alike what a gradient
// of the backdrop over the view draws when the backdrop is opaque, at any opacity.
class ScrollFadeEdge : public QQuickItem
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QColor backdrop READ backdrop WRITE setBackdrop NOTIFY backdropChanged)
    // The outer edge: the top one, else the bottom one.
    Q_PROPERTY(bool atTop READ atTop WRITE setAtTop NOTIFY atTopChanged)

public:
    explicit ScrollFadeEdge(QQuickItem *parent = nullptr);

    QColor backdrop() const { return m_backdrop; }
    void setBackdrop(const QColor &colour);
    bool atTop() const { return m_atTop; }
    void setAtTop(bool atTop);

signals:
    void backdropChanged();
    void atTopChanged();

protected:
    QSGNode *updatePaintNode(QSGNode *old, UpdatePaintNodeData *) override;
    void geometryChange(const QRectF &newGeometry, const QRectF &oldGeometry) override;

private:
    QColor m_backdrop = Qt::transparent;
    bool m_atTop = true;
};
