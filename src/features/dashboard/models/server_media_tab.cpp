/*
 * Converts tabs to and from their media contexts and indexes, and gives their names. Both lookups
 * go through all(), so its order decides which index belongs to which tab.
 */
#include "features/dashboard/models/server_media_tab.h"

std::optional<ServerMediaTab> ServerMediaTab::fromMediaContext(QStringView context)
{
    for (const ServerMediaTab tab : all()) {
        if (tab.mediaContext() == context)
            return tab;
    }
    return std::nullopt;
}

std::optional<ServerMediaTab> ServerMediaTab::fromIndex(int index)
{
    // Tested before the cast, because a negative int would become a huge size_t. Index 1 gives
    // images; -1 and 3 give no tab.
    if (index < 0 || index >= int(all().size()))
        return std::nullopt;
    return all()[size_t(index)];
}

QString ServerMediaTab::mediaContext() const
{
    switch (m_value) {
    case videos: return QStringLiteral("server-video");
    case images: return QStringLiteral("server-image");
    case audio: return QStringLiteral("server-audio");
    }
    // Reached only if m_value holds none of the three enumerators.
    return {};
}

QString ServerMediaTab::name() const
{
    switch (m_value) {
    case videos: return QStringLiteral("videos");
    case images: return QStringLiteral("images");
    case audio: return QStringLiteral("audio");
    }
    return {};
}
