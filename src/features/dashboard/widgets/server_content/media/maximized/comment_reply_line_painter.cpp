/*
 * Draws the connector lines between a comment and its replies from a list of vertical centres. The
 * setters store a value and request a repaint only when it would look different; paint then builds
 * the whole path anew from the stored centres and strokes it.
 */
#include "features/dashboard/widgets/server_content/media/maximized/comment_reply_line_painter.h"

#include <QPainter>
#include <QPen>

#include <cmath>

CommentReplyLinePainter::CommentReplyLinePainter(QQuickItem *parent) : QQuickPaintedItem(parent)
{
    setAntialiasing(true);
}

void CommentReplyLinePainter::setCenters(const QList<qreal> &centers)
{
    // The colour is passed twice, so only the centres decide. Ignored changes are not stored, so
    // small shifts add up against the drawn centres until one exceeds the tolerance.
    if (!shouldRepaint(m_centers, centers, m_lineColour, m_lineColour))
        return;
    m_centers = centers;
    emit centersChanged();
    update();
}

void CommentReplyLinePainter::setLineColour(const QColor &colour)
{
    if (m_lineColour == colour)
        return;
    m_lineColour = colour;
    emit lineColourChanged();
    update();
}

QPainterPath CommentReplyLinePainter::path(const QList<qreal> &centers)
{
    QPainterPath lines;
    if (centers.isEmpty())
        return lines;
    const qreal last = centers.last();
    lines.moveTo(spineX, 0);
    // Stops where the last elbow begins: with a last centre of 40 the spine ends at 35 and the arc
    // runs from (20, 35) to (25, 40).
    lines.lineTo(spineX, last > cornerRadius ? last - cornerRadius : last);
    for (const qreal y : centers) {
        if (y <= 0)
            continue;
        if (y >= cornerRadius) {
            lines.moveTo(spineX, y - cornerRadius);
            // A quarter turn counter-clockwise on screen, from the spine down into the branch.
            lines.arcTo(QRectF(spineX, y - 2 * cornerRadius, 2 * cornerRadius, 2 * cornerRadius), 180, 90);
        } else {
            // Too near the top for a full corner, so the branch leaves the spine at a right angle.
            lines.moveTo(spineX, y);
        }
        lines.lineTo(lineEndX, y);
    }
    return lines;
}

bool CommentReplyLinePainter::areListsClose(const QList<qreal> &a, const QList<qreal> &b)
{
    if (a.size() != b.size())
        return false;
    for (qsizetype i = 0; i < a.size(); ++i) {
        if (std::abs(a[i] - b[i]) > 0.5)
            return false;
    }
    return true;
}

bool CommentReplyLinePainter::shouldRepaint(const QList<qreal> &old, const QList<qreal> &next, const QColor &oldColour,
                                            const QColor &nextColour)
{
    return !areListsClose(old, next) || oldColour != nextColour;
}

void CommentReplyLinePainter::paint(QPainter *painter)
{
    if (m_centers.isEmpty())
        return;
    QPen pen(m_lineColour, strokeWidth);
    pen.setCapStyle(Qt::FlatCap);
    pen.setJoinStyle(Qt::RoundJoin);
    painter->setPen(pen);
    painter->setBrush(Qt::NoBrush);
    painter->setClipRect(QRectF(0, 0, lineEndX, height()));
    painter->drawPath(path(m_centers));
}
