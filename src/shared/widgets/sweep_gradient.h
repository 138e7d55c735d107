#pragma once

#include <QConicalGradient>
#include <QList>
#include <QPointF>

// A sweep gradient that runs clockwise on screen from `start` over `span` radians (angles
// clockwise from the positive x axis, y downwards), its colours spread evenly over the span
// and the last colour held beyond it. QConicalGradient alone runs counter-clockwise and always
// spans the full circle.
QConicalGradient clockwiseSweep(QPointF centre, qreal start, qreal span, const QList<QColor> &colours);
