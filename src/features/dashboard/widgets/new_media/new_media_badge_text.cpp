/*
 * Turns a tab index into a ServerMediaTab before asking the shared label helpers, so an index
 * without a tab gives an empty text or an invalid colour.
 */
#include "new_media_badge_text.h"

#include "features/dashboard/utils/new_media/new_media_labels.h"

QString NewMediaBadgeText::countText(qint64 count)
{
    return formatNewMediaCount(count);
}

QString NewMediaBadgeText::label(int tab, qint64 count)
{
    const std::optional<ServerMediaTab> mediaTab = ServerMediaTab::fromIndex(tab);
    return mediaTab ? newMediaLabel(*mediaTab, count) : QString();
}

QColor NewMediaBadgeText::colour(int tab)
{
    const std::optional<ServerMediaTab> mediaTab = ServerMediaTab::fromIndex(tab);
    return mediaTab ? newMediaColour(*mediaTab) : QColor();
}
