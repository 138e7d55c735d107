#pragma once

#include <QAbstractListModel>
#include <QHash>
#include <QList>
#include <QtQml/qqmlregistration.h>

#include "features/dashboard/services/members/server_member.h"

// The selected server's members, keyed by member id: a new list with the same ids in the same
// order changes rows in place, and a member is found by id without a walk through the list,
// so the cards of a server of many members find their uploaders quickly.
class MemberListModel : public QAbstractListModel
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Owned by the selected server's state")
public:
    enum Role {
        MemberIdRole = Qt::UserRole + 1,
        UsernameRole,
        IdentifierRole,
        ProfilePictureThumbnailS3KeyRole,
        IsAdminRole,
        JoinDateRole,
    };
    Q_ENUM(Role)

    using QAbstractListModel::QAbstractListModel;

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    void setMembers(QList<ServerMember> members);
    const QList<ServerMember> &members() const { return m_members; }
    // Null when no member has the id.
    const ServerMember *find(const QString &memberId) const;

private:
    QList<ServerMember> m_members;
    QHash<QString, qsizetype> m_rowOf;
};
