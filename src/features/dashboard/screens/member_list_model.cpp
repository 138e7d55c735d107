/*
 * Serves a flat member list to views and keeps an id-to-row hash beside it for direct lookup. Each
 * new list passes through setMembers, which resets the model when the ids or their order differ
 * and otherwise reports changed rows in place. Lookups rely on the hash matching the held list.
 */
#include "features/dashboard/screens/member_list_model.h"

#include "shared/utils/changed_rows.h"

int MemberListModel::rowCount(const QModelIndex &parent) const { return parent.isValid() ? 0 : int(m_members.size()); }

QVariant MemberListModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= m_members.size())
        return {};
    const ServerMember &member = m_members[index.row()];
    switch (role) {
    case MemberIdRole: return member.memberId;
    case UsernameRole: return member.username;
    case IdentifierRole: return member.identifier;
    case ProfilePictureThumbnailS3KeyRole:
        return member.profilePictureThumbnailS3Key ? QVariant(*member.profilePictureThumbnailS3Key) : QVariant();
    case IsAdminRole: return member.isAdmin;
    case JoinDateRole: return member.joinDate.toQDateTime();
    default: return {};
    }
}

QHash<int, QByteArray> MemberListModel::roleNames() const
{
    return {{MemberIdRole, "memberId"},
            {UsernameRole, "username"},
            {IdentifierRole, "identifier"},
            {ProfilePictureThumbnailS3KeyRole, "profilePictureThumbnailS3Key"},
            {IsAdminRole, "isAdmin"},
            {JoinDateRole, "joinDate"}};
}

void MemberListModel::setMembers(QList<ServerMember> members)
{
    // Unequal sizes end the comparison before any indexing. Order counts too: a, b becoming b, a
    // is a reset.
    bool sameIds = members.size() == m_members.size();
    for (qsizetype i = 0; sameIds && i < members.size(); ++i)
        sameIds = members[i].memberId == m_members[i].memberId;
    if (!sameIds) {
        beginResetModel();
        m_members = std::move(members);
        // With ids a, b, a, the hash first stores row 2 for a, then row 0 overwrites it.
        m_rowOf.clear();
        m_rowOf.reserve(m_members.size());
        // The first of a repeated id is the one found, as a walk from the top would find it.
        for (qsizetype i = m_members.size() - 1; i >= 0; --i)
            m_rowOf.insert(m_members[i].memberId, i);
        endResetModel();
        return;
    }
    // Ids kept their rows, so the hash stays valid. The comparison needs both lists, so the move
    // waits in its own callback.
    replaceChangedRows(*this, int(members.size()), [&](int i) { return !(members[i] == m_members[i]); },
                       [&] { m_members = std::move(members); });
}

// Null for an unknown id. The pointer refers into the held list, so don't keep it across
// setMembers.
const ServerMember *MemberListModel::find(const QString &memberId) const
{
    const auto row = m_rowOf.constFind(memberId);
    return row == m_rowOf.cend() ? nullptr : &m_members[*row];
}
