/*
 * Works out which picture to show for a user, giving no value when there is none. An absent key
 * and an empty one count the same, so no URL ever ends in a bare slash.
 */
#include "shared/utils/profile_picture_urls.h"

#include "shared/services/app_hosts.h"

std::optional<QString> profilePictureUrlFromS3Key(const std::optional<QString> &key)
{
    if (!key || key->isEmpty())
        return std::nullopt;
    return QStringLiteral("https://") + AppHosts::cdn() + QLatin1Char('/') + *key;
}

std::optional<QString> memberProfilePictureUrl(const std::optional<QString> &currentUserId,
                                               const std::optional<QString> &currentUserAvatarUrl,
                                               const QString &memberId,
                                               const std::optional<QString> &memberThumbnailKey)
{
    // The own row never falls back to memberThumbnailKey: without an avatar URL it has no picture,
    // even if a key exists.
    if (currentUserId && *currentUserId == memberId)
        return currentUserAvatarUrl;
    return profilePictureUrlFromS3Key(memberThumbnailKey);
}
