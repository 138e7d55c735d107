/*
 * Reduces scroll metrics to two flags and posts changes to the event loop. The flags are compared
 * again on delivery, because several updates can queue before the first one runs.
 */
#include "shared/widgets/scroll_fade_container_state.h"

#include <QPointer>
#include <QTimer>

void ScrollFadeContainerState::updateScrollState(qreal position, qreal minExtent, qreal maxExtent, bool vertical)
{
    if (!vertical)
        return;
    // With extents 0 to 300, position 0 sets only below, and 300 only above.
    const bool above = std::max(position - minExtent, 0.0) > 0;
    const bool below = std::max(maxExtent - position, 0.0) > 0;
    if (above == m_above && below == m_below)
        return;
    QTimer::singleShot(0, this, [self = QPointer(this), above, below] {
        if (!self || (self->m_above == above && self->m_below == below))
            return;
        self->m_above = above;
        self->m_below = below;
        emit self->flagsChanged();
    });
}
