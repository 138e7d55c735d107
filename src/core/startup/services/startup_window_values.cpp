/*
 * Turns the stored window texts into values start-up can apply, falling back to the defaults where
 * a text is absent or unusable. The size is settled before the position, because the position is
 * checked with it.
 */
#include "core/startup/services/startup_window_values.h"

#include <algorithm>

#include "shared/services/decimal_text.h"

namespace {
bool reachable(const QRectF &window, const QList<QRectF> &screenAreas)
{
    // Each screen is tested by itself. On a 1920 x 1080 screen at 0,0, a 1280-wide window at x =
    // 1900 overlaps by 20, below 32, and is out of reach.
    return std::any_of(screenAreas.begin(), screenAreas.end(), [&](const QRectF &area) {
        const QRectF overlap = area.intersected(window);
        return overlap.width() >= StartupWindowValues::kMinimumVisibleExtent
            && overlap.height() >= StartupWindowValues::kMinimumVisibleExtent;
    });
}
} // namespace

StartupWindowValues StartupWindowValues::from(const StoredWindowValues &stored, const QList<QRectF> &screenAreas)
{
    StartupWindowValues values;

    if (stored.zoom)
        if (const auto zoom = parseDecimalText(*stored.zoom))
            values.zoom = std::clamp(*zoom, kMinimumZoom, kMaximumZoom);

    if (stored.width && stored.height) {
        const auto width = parseDecimalText(*stored.width);
        const auto height = parseDecimalText(*stored.height);
        // Width and height are taken as a pair: 1600 x 600 fails on the height, and both defaults
        // stay.
        if (width && height && *width >= kMinimumWidth && *height >= kMinimumHeight)
            values.size = QSizeF(*width, *height);
    }

    if (stored.x && stored.y)
        values.position = QPointF(parseDecimalText(*stored.x).value_or(0), parseDecimalText(*stored.y).value_or(0));

    values.maximized = stored.maximized == QStringLiteral("true");

    if (values.position && !reachable(QRectF(*values.position, values.size), screenAreas))
        values.position.reset();

    values.centre = !values.position && !values.maximized;
    return values;
}
