/*
 * Builds a Bezier QEasingCurve from a list of six numbers and evaluates it, with a fresh curve for
 * each call of at().
 */
#include "shared/utils/curves.h"

#include <QPointF>

QEasingCurve Curves::toEasingCurve(const QVariantList &curve)
{
    // A list of any other length leaves the spline without segments.
    QEasingCurve easing(QEasingCurve::BezierSpline);
    if (curve.size() == 6)
        easing.addCubicBezierSegment(QPointF(curve[0].toReal(), curve[1].toReal()),
                                     QPointF(curve[2].toReal(), curve[3].toReal()),
                                     QPointF(curve[4].toReal(), curve[5].toReal()));
    return easing;
}

qreal Curves::at(const QVariantList &curve, qreal t)
{
    return toEasingCurve(curve).valueForProgress(t);
}
