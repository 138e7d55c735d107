/*
 * Carries optional texts between QML and the picture URL functions, which take and return
 * std::optional.
 */
#include "profile_picture_urls_bridge.h"

#include "shared/utils/profile_picture_urls.h"

namespace {

std::optional<QString> optionalText(const QVariant &value)
{
    // A QML undefined arrives as an invalid variant and a QML null as a null one; both mean no
    // text.
    if (!value.isValid() || value.isNull())
        return std::nullopt;
    return value.toString();
}

QVariant toVariant(const std::optional<QString> &text)
{
    // A variant holding nullptr reaches QML as null, while an empty QVariant would be undefined.
    return text ? QVariant(*text) : QVariant::fromValue(nullptr);
}

} // namespace

QVariant ProfilePictureUrlsBridge::fromS3Key(const QVariant &key) const
{
    return toVariant(profilePictureUrlFromS3Key(optionalText(key)));
}

QVariant ProfilePictureUrlsBridge::forMember(const QVariant &currentUserId, const QVariant &currentUserAvatarUrl,
                                             const QString &memberId, const QVariant &memberThumbnailKey) const
{
    return toVariant(memberProfilePictureUrl(optionalText(currentUserId), optionalText(currentUserAvatarUrl), memberId,
                                             optionalText(memberThumbnailKey)));
}
