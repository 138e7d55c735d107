#pragma once

#include <QEasingCurve>
#include <QObject>
#include <QVariantList>

// The application's animation curves, the standard cubic Beziers, for QML as
// `easing.type: Easing.BezierSpline; easing.bezierCurve: Curves.easeOutCubic` (Qt's named
// easings are different curves). at() evaluates one for a value driven by hand.
class Curves : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QVariantList easeIn READ easeIn CONSTANT)
    Q_PROPERTY(QVariantList easeOut READ easeOut CONSTANT)
    Q_PROPERTY(QVariantList easeInOut READ easeInOut CONSTANT)
    Q_PROPERTY(QVariantList easeInCubic READ easeInCubic CONSTANT)
    Q_PROPERTY(QVariantList easeOutCubic READ easeOutCubic CONSTANT)
    Q_PROPERTY(QVariantList easeInOutSine READ easeInOutSine CONSTANT)
public:
    using QObject::QObject;

    static QVariantList easeIn() { return bezier(0.42, 0, 1, 1); }
    static QVariantList easeOut() { return bezier(0, 0, 0.58, 1); }
    static QVariantList easeInOut() { return bezier(0.42, 0, 0.58, 1); }
    static QVariantList easeInCubic() { return bezier(0.55, 0.055, 0.675, 0.19); }
    static QVariantList easeOutCubic() { return bezier(0.215, 0.61, 0.355, 1); }
    static QVariantList easeInOutSine() { return bezier(0.445, 0.05, 0.55, 0.95); }

    // The curve as a QEasingCurve, for C++ animations.
    static QEasingCurve toEasingCurve(const QVariantList &curve);
    // The curve's value at t (0 to 1).
    Q_INVOKABLE static qreal at(const QVariantList &curve, qreal t);

private:
    // Qt's spline takes the two control points and the end point (1, 1).
    static QVariantList bezier(qreal x1, qreal y1, qreal x2, qreal y2) { return {x1, y1, x2, y2, 1.0, 1.0}; }
};
