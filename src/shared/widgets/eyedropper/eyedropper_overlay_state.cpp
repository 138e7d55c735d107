/*
 * Turns the last reported pointer position into a cell of the frozen picture and the colour there.
 * Nothing is cached: each read samples again from the stored window position, so a pick reports
 * the pixel of the latest move, or of the start position when there was none.
 */
#include "shared/widgets/eyedropper/eyedropper_overlay_state.h"

EyedropperOverlayState::EyedropperOverlayState(EyedropperPicture picture, QQuickItem *boundary,
                                               QPointF startPosition, QObject *parent)
    : QObject(parent), m_picture(std::move(picture)), m_boundary(boundary), m_windowPosition(startPosition)
{
}

QPointF EyedropperOverlayState::inBoundary(QPointF windowPosition) const
{
    // Once the boundary item is gone, window coordinates serve as picture coordinates unchanged.
    return m_boundary ? m_boundary->mapFromScene(windowPosition) : windowPosition;
}

QPoint EyedropperOverlayState::cell() const
{
    const QPointF at = inBoundary(m_windowPosition);
    return QPoint(m_picture.columnAt(at.x()), m_picture.rowAt(at.y()));
}

QColor EyedropperOverlayState::colour() const
{
    const QPoint at = cell();
    return m_picture.pixel(at.x(), at.y());
}

void EyedropperOverlayState::moveTo(QPointF overlayPosition, QPointF windowPosition)
{
    m_hasPosition = true;
    m_overlayPosition = overlayPosition;
    m_windowPosition = windowPosition;
    emit positionChanged();
}

void EyedropperOverlayState::pick()
{
    emit picked(colour());
}

void EyedropperOverlayState::cancel()
{
    emit cancelled();
}
