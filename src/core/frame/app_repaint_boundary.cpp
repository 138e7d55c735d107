/*
 * Hands the item to the frame overlays during its own construction.
 */
#include "core/frame/app_repaint_boundary.h"

#include "shared/widgets/frame_overlays.h"

AppRepaintBoundary::AppRepaintBoundary(QQuickItem *parent) : QQuickItem(parent)
{
    FrameOverlays::setRepaintBoundary(this);
}
