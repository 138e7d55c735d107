#pragma once

#include <QColor>
#include <QQuickPaintedItem>
#include <QRectF>
#include <QtQml/qqmlregistration.h>

// The track of the players' volume sliders: a pill across the slider's whole width in the
// inactive colour, and from its left end to the thumb's centre the brand gradient laid over the
// whole track, so each colour keeps its place along the track whatever the value.
class GradientSliderTrackShape : public QQuickPaintedItem
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(qreal trackHeight READ trackHeight WRITE setTrackHeight NOTIFY shapeChanged)
    Q_PROPERTY(QColor inactiveColour READ inactiveColour WRITE setInactiveColour NOTIFY shapeChanged)
    // The thumb's centre along the item, in its coordinates.
    Q_PROPERTY(qreal thumbCentreX READ thumbCentreX WRITE setThumbCentreX NOTIFY shapeChanged)

public:
    explicit GradientSliderTrackShape(QQuickItem *parent = nullptr);

    qreal trackHeight() const { return m_trackHeight; }
    void setTrackHeight(qreal height);
    QColor inactiveColour() const { return m_inactiveColour; }
    void setInactiveColour(const QColor &colour);
    qreal thumbCentreX() const { return m_thumbCentreX; }
    void setThumbCentreX(qreal x);

    // The track within a slider box of this size at this offset: full width, centred down.
    static QRectF preferredRect(QSizeF box, qreal trackHeight, QPointF offset = {});

    void paint(QPainter *painter) override;

signals:
    void shapeChanged();

private:
    qreal m_trackHeight = 3;
    QColor m_inactiveColour = QColor::fromRgba(0xFF202025);
    qreal m_thumbCentreX = 0;
};
