#pragma once

#include <QColor>
#include <QPointF>
#include <QQuickPaintedItem>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

// A rounded box filled with a linear gradient between two points given in fractions of the
// box (0, 0 top-left to 1, 1 bottom-right). The gradient's geometry can be turned about the
// box's centre and then moved sideways by a share of the box's width (the skeleton shimmer).
class GradientBox : public QQuickPaintedItem
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QVariantList colours READ colours WRITE setColours NOTIFY changed)
    // Positions of the colours from 0 to 1; empty spreads them evenly.
    Q_PROPERTY(QVariantList stops READ stops WRITE setStops NOTIFY changed)
    Q_PROPERTY(QPointF start READ start WRITE setStart NOTIFY changed)
    Q_PROPERTY(QPointF end READ end WRITE setEnd NOTIFY changed)
    Q_PROPERTY(qreal radius READ radius WRITE setRadius NOTIFY changed)
    Q_PROPERTY(qreal gradientRotation READ gradientRotation WRITE setGradientRotation NOTIFY changed)
    Q_PROPERTY(qreal gradientShift READ gradientShift WRITE setGradientShift NOTIFY changed)

public:
    explicit GradientBox(QQuickItem *parent = nullptr);

    QVariantList colours() const { return m_colours; }
    void setColours(const QVariantList &colours);
    QVariantList stops() const { return m_stops; }
    void setStops(const QVariantList &stops);
    QPointF start() const { return m_start; }
    void setStart(QPointF start);
    QPointF end() const { return m_end; }
    void setEnd(QPointF end);
    qreal radius() const { return m_radius; }
    void setRadius(qreal radius);
    qreal gradientRotation() const { return m_rotation; }
    void setGradientRotation(qreal radians);
    qreal gradientShift() const { return m_shift; }
    void setGradientShift(qreal shift);

    // Turn by `radians` about the centre of `box`, then move by `shift` box widths.
    static QTransform slidingTransform(const QRectF &box, qreal radians, qreal shift);

    void paint(QPainter *painter) override;

signals:
    void changed();

private:
    template<typename T>
    void assign(T &member, const T &value);

    QVariantList m_colours;
    QVariantList m_stops;
    QPointF m_start{0, 0.5};
    QPointF m_end{1, 0.5};
    qreal m_radius = 0;
    qreal m_rotation = 0;
    qreal m_shift = 0;
};
