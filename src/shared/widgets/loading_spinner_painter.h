#pragma once

#include <QColor>
#include <QPointF>
#include <QQuickPaintedItem>
#include <QtQml/qqmlregistration.h>

// The indeterminate spinner's picture at one moment `value` (0 to 1 over its 7.2 s cycle): a
// faint track and an arc in the brand gradient, cyan at its tail and yellow at its head.
class LoadingSpinnerPainter : public QQuickPaintedItem
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(qreal value READ value WRITE setValue NOTIFY valueChanged)
    Q_PROPERTY(QColor trackColour READ trackColour WRITE setTrackColour NOTIFY trackColourChanged)

public:
    // Angles in radians, clockwise from the positive x axis.
    struct Arc
    {
        QPointF centre;
        qreal radius = 0;
        qreal tail = 0;          // where the visible arc, caps included, starts
        qreal sweep = 0;         // its length
        qreal strokeStart = 0;   // where the stroke starts (inside the round cap)
        qreal strokeSweep = 0;
        qreal gradientStart = 0; // the sweep gradient's rotation
        qreal gradientSpan = 0;
    };
    // The arc for a canvas of `size` at `value`; radius 0 or less means nothing is drawn.
    static Arc arcAt(qreal value, QSizeF size);

    explicit LoadingSpinnerPainter(QQuickItem *parent = nullptr);

    qreal value() const { return m_value; }
    void setValue(qreal value);
    QColor trackColour() const { return m_trackColour; }
    void setTrackColour(const QColor &colour);

    void paint(QPainter *painter) override;

signals:
    void valueChanged();
    void trackColourChanged();

private:
    qreal m_value = 0;
    QColor m_trackColour = Qt::transparent;
};
