#pragma once

#include <QColor>
#include <QQuickPaintedItem>
#include <QtQml/qqmlregistration.h>

// The arc of the indeterminate spinner at one point `t` (0 to 1) of its 7200 ms cycle: the
// arc grows and shrinks six times a cycle around a faint track while the figure turns three
// times, shaded cyan at its tail through magenta to yellow at its head. LoadingSpinner.qml
// drives `t`.
class LoadingSpinnerPainter : public QQuickPaintedItem
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(qreal t READ t WRITE setT NOTIFY tChanged)
    Q_PROPERTY(QColor trackColour READ trackColour WRITE setTrackColour NOTIFY trackColourChanged)
public:
    struct Arc
    {
        qreal radius;
        qreal startAngle; // radians, clockwise from 3 o'clock, where the visible arc's tail is
        qreal sweep;      // radians, the visible arc's length caps included
    };

    explicit LoadingSpinnerPainter(QQuickItem *parent = nullptr);

    qreal t() const { return m_t; }
    void setT(qreal t);
    QColor trackColour() const { return m_trackColour; }
    void setTrackColour(const QColor &colour);

    // The arc for a canvas of the given size at time t; radius 0 when nothing is drawn.
    static Arc arcAt(qreal t, qreal width, qreal height);

    void paint(QPainter *painter) override;

signals:
    void tChanged();
    void trackColourChanged();

private:
    qreal m_t = 0;
    QColor m_trackColour = QColor(255, 255, 255, 0x12);
};
