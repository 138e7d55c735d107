#pragma once

#include <QPointer>
#include <QQuickPaintedItem>
#include <QtQml/qqmlregistration.h>

#include "shared/widgets/eyedropper/eyedropper_overlay_state.h"

// The loupe's magnified pixels and rings, drawn round this item's centre: 11 x 11 enlarged
// pixels of the frozen picture in a circle of diameter 80, the centre cell outlined, a ring
// in the colour under the pointer and two thin dark rings. The shadow and the hex label are
// separate items.
class EyedropperLoupePainter : public QQuickPaintedItem
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(EyedropperOverlayState *overlayState READ overlayState WRITE setOverlayState NOTIFY overlayStateChanged)

public:
    static constexpr qreal diameter = 80;
    static constexpr int cells = 11;

    explicit EyedropperLoupePainter(QQuickItem *parent = nullptr);

    EyedropperOverlayState *overlayState() const { return m_state; }
    void setOverlayState(EyedropperOverlayState *state);

    void paint(QPainter *painter) override;

signals:
    void overlayStateChanged();

private:
    void onPositionChanged();

    QPointer<EyedropperOverlayState> m_state;
    QPoint m_paintedCell{-1, -1};
};
