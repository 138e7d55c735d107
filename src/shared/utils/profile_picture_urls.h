#pragma once

#include <QString>

#include <optional>

// CDN URLs of profile pictures: "https://" + CDN host + "/" + object key.
std::optional<QString> profilePictureUrlFromS3Key(const std::optional<QString> &key);

// The picture a member row shows: the signed-in user's own avatar (which may be a local file
// after a fresh upload, or none) for their own row, else the member's thumbnail on the CDN.
std::optional<QString> memberProfilePictureUrl(const std::optional<QString> &currentUserId,
                                               const std::optional<QString> &currentUserAvatarUrl,
                                               const QString &memberId,
                                               const std::optional<QString> &memberThumbnailKey);
