#pragma once

#include <QAbstractListModel>
#include <QHash>
#include <QList>
#include <QtQml/qqmlregistration.h>

#include "features/dashboard/services/members/member_responses.h"

// The Bans tab's list in the reply's order, keyed by user id: the same ids again change rows in
// place, and a card finds its user by id.
class BannedUserListModel : public QAbstractListModel
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Owned by the Bans tab")
public:
    enum Role {
        UserIdRole = Qt::UserRole + 1,
        UsernameRole,
        IdentifierRole,
        // profilePictureUrlFromS3Key of the thumbnail key, "" without one.
        AvatarUrlRole,
        // "Banned since January 1, 2024 at 7:00 AM", local time.
        BannedDateTextRole,
    };
    Q_ENUM(Role)

    using QAbstractListModel::QAbstractListModel;

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    void setBannedUsers(QList<BannedUser> users);
    const QList<BannedUser> &bannedUsers() const { return m_users; }
    // Null when no row has the id.
    const BannedUser *find(const QString &userId) const;

    static QString formatBannedDate(const QDateTime &date);

private:
    QList<BannedUser> m_users;
    QHash<QString, qsizetype> m_rowOf;
};
