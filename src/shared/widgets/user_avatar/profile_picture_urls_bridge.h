#pragma once

#include <QObject>
#include <QVariant>
#include <QtQml/qqmlregistration.h>

// The profile-picture URL rules for QML; none comes back as null.
class ProfilePictureUrlsBridge : public QObject
{
    Q_OBJECT
    QML_NAMED_ELEMENT(ProfilePictureUrls)
    QML_SINGLETON

public:
    using QObject::QObject;

    Q_INVOKABLE QVariant fromS3Key(const QVariant &key) const;
    Q_INVOKABLE QVariant forMember(const QVariant &currentUserId, const QVariant &currentUserAvatarUrl,
                                   const QString &memberId, const QVariant &memberThumbnailKey) const;
};
