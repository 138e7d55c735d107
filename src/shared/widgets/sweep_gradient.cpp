#include "shared/widgets/sweep_gradient.h"

#include <QtMath>

QConicalGradient clockwiseSweep(QPointF centre, qreal start, qreal span, const QList<QColor> &colours)
{
    // Conical position p lies p turns counter-clockwise of the gradient's angle, so the point
    // x radians clockwise of `start` is at p = 1 - x / 2π; outside the span the last colour holds.
    QConicalGradient gradient(centre, -qRadiansToDegrees(start));
    if (colours.isEmpty())
        return gradient;
    const qreal fraction = std::clamp(span / (2 * M_PI), 0.0, 1.0);
    const qsizetype last = colours.size() - 1;
    if (fraction < 1.0 || last == 0)
        gradient.setColorAt(0.0, colours.last());
    for (qsizetype i = 0; i <= last; ++i)
        gradient.setColorAt(last == 0 ? 1.0 : 1.0 - fraction * qreal(i) / qreal(last), colours[i]);
    return gradient;
}
