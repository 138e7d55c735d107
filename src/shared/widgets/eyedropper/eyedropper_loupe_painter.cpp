/*
 * Draws the eyedropper's loupe from the overlay state's frozen picture and current cell. A
 * position change asks for a repaint only when the cell differs from the one last painted, which
 * paint records. Painting goes from the inside out: magnified cells clipped to a circle, the
 * centre outline, then the rings over the clip's edge.
 */
#include "shared/widgets/eyedropper/eyedropper_loupe_painter.h"

#include <QPainter>
#include <QPainterPath>

namespace {

const QColor loupeBackground(0xFF0E0E10);

void strokeCircle(QPainter *painter, QPointF centre, qreal radius, const QColor &colour, qreal width)
{
    painter->setPen(QPen(colour, width));
    painter->setBrush(Qt::NoBrush);
    painter->drawEllipse(centre, radius, radius);
}

} // namespace

EyedropperLoupePainter::EyedropperLoupePainter(QQuickItem *parent) : QQuickPaintedItem(parent)
{
    setAntialiasing(true);
    // The rings reach 44 from the centre.
    setImplicitSize(90, 90);
}

void EyedropperLoupePainter::setOverlayState(EyedropperOverlayState *state)
{
    if (m_state == state)
        return;
    if (m_state)
        disconnect(m_state, nullptr, this, nullptr);
    m_state = state;
    if (m_state)
        connect(m_state, &EyedropperOverlayState::positionChanged, this, &EyedropperLoupePainter::onPositionChanged);
    // No longer tied to the old state's cell, so a move under the new state is compared afresh.
    m_paintedCell = {-1, -1};
    update();
    emit overlayStateChanged();
}

void EyedropperLoupePainter::onPositionChanged()
{
    // The item moves with the pointer; its content changes only when another pixel is under it.
    if (m_state && m_state->cell() != m_paintedCell)
        update();
}

void EyedropperLoupePainter::paint(QPainter *painter)
{
    if (!m_state || !m_state->hasPosition())
        return;
    const EyedropperPicture &picture = m_state->picture();
    const QPoint centreCell = m_state->cell();
    m_paintedCell = centreCell;
    const QPointF centre(width() / 2, height() / 2);
    // 80 / 11 gives cells about 7.27 units wide, so the grid exactly spans the circle's diameter.
    const qreal side = diameter / cells;
    const qreal radius = diameter / 2;
    painter->setRenderHint(QPainter::Antialiasing);

    painter->save();
    QPainterPath circle;
    circle.addEllipse(centre, radius, radius);
    painter->setClipPath(circle);
    painter->fillPath(circle, loupeBackground);
    const QPen cellOutline(QColor(0, 0, 0, 38), 0.5);
    // Integer division truncates towards zero, so i and j run from -5 to 5: eleven steps with the
    // centre cell at 0. This relies on cells being odd.
    for (int i = -cells / 2; i <= cells / 2; ++i) {
        for (int j = -cells / 2; j <= cells / 2; ++j) {
            const QRectF rect(centre.x() + j * side - side / 2, centre.y() + i * side - side / 2, side, side);
            painter->fillRect(rect, picture.pixel(centreCell.x() + j, centreCell.y() + i));
            painter->setPen(cellOutline);
            painter->setBrush(Qt::NoBrush);
            painter->drawRect(rect);
        }
    }
    const QRectF centreRect(centre.x() - side / 2, centre.y() - side / 2, side, side);
    painter->setPen(QPen(Qt::white, 1));
    painter->drawRect(centreRect);
    painter->setPen(QPen(Qt::black, 1));
    // One unit further out on each side, so the black outline surrounds the white one and the
    // centre stands out on light and dark pixels alike.
    painter->drawRect(centreRect.adjusted(-1, -1, 1, 1));
    // Drops the circular clip, which would otherwise cut off the outer half of the rings.
    painter->restore();

    // A stroke is centred on its radius: width 6 at 40 covers 37 to 43, and the thin rings at 43.5
    // and 36.5 cover 43 to 44 and 36 to 37, bordering it without a gap.
    strokeCircle(painter, centre, radius, m_state->colour(), 6);
    strokeCircle(painter, centre, 43.5, loupeBackground, 1);
    strokeCircle(painter, centre, 36.5, loupeBackground, 1);
}
