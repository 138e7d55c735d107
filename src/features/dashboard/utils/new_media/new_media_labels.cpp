/*
 * Turns a tab's count of new media into badge text, a tooltip and a colour, with the colours taken
 * from the dashboard palette.
 */
#include "features/dashboard/utils/new_media/new_media_labels.h"

#include "features/dashboard/utils/dashboard_palette.h"

QString formatNewMediaCount(qint64 count)
{
    // 99 is shown in full, 100 already becomes "99+".
    return count < 100 ? QString::number(count) : QStringLiteral("99+");
}

QString newMediaLabel(ServerMediaTab tab, qint64 count)
{
    // The label keeps the full count, even where the badge shows "99+".
    const QString number = QString::number(count);
    switch (tab.value()) {
    case ServerMediaTab::audio:
        return number + QStringLiteral(" new audio");
    case ServerMediaTab::images:
        return number + QStringLiteral(" new ") + (count == 1 ? QStringLiteral("image") : QStringLiteral("images"));
    case ServerMediaTab::videos:
        return number + QStringLiteral(" new ") + (count == 1 ? QStringLiteral("video") : QStringLiteral("videos"));
    }
    // Reached only for a value outside the three cases; the label is then a null string.
    return {};
}

QColor newMediaColour(ServerMediaTab tab)
{
    switch (tab.value()) {
    case ServerMediaTab::videos: return DashboardColours::cyanWhitened();
    case ServerMediaTab::images: return DashboardColours::magentaWhitened();
    case ServerMediaTab::audio: return DashboardColours::yellowWhitened();
    }
    return {};
}
