/*
 * Picks a card's colour from the widget palette, falling back to success for a value outside the
 * enum.
 */
#include "shared/widgets/notification_type.h"

#include "shared/widgets/widget_palette.h"

QColor NotificationType::colour(Value type)
{
    switch (type) {
    case Error:
        return WidgetPalette::error();
    case Success:
        return WidgetPalette::success();
    case Attention:
        return WidgetPalette::attention();
    }
    return WidgetPalette::success();
}
