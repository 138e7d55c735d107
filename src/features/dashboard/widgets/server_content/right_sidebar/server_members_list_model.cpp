#include "server_members_list_model.h"

#include "features/dashboard/screens/member_list_model.h"

ServerMembersListModel::ServerMembersListModel(QObject *parent) : QSortFilterProxyModel(parent)
{
    setSortRole(MemberListModel::IsAdminRole);
    setDynamicSortFilter(true);
    connect(this, &QAbstractItemModel::modelReset, this, &ServerMembersListModel::recount);
    connect(this, &QAbstractItemModel::layoutChanged, this, &ServerMembersListModel::recount);
    connect(this, &QAbstractItemModel::rowsInserted, this, &ServerMembersListModel::recount);
    connect(this, &QAbstractItemModel::rowsRemoved, this, &ServerMembersListModel::recount);
    connect(this, &QAbstractItemModel::dataChanged, this, &ServerMembersListModel::recount);
}

void ServerMembersListModel::setMembers(MemberListModel *members)
{
    if (m_members == members)
        return;
    m_members = members;
    setSourceModel(members);
    sort(0);
    recount();
    emit membersChanged();
}

bool ServerMembersListModel::lessThan(const QModelIndex &left, const QModelIndex &right) const
{
    // Ties go by the dashboard's row: the proxy re-places a changed row by this order alone, and
    // with the admin flag only a renamed member jumped to the top of its group.
    const bool leftAdmin = left.data(MemberListModel::IsAdminRole).toBool();
    const bool rightAdmin = right.data(MemberListModel::IsAdminRole).toBool();
    return leftAdmin != rightAdmin ? leftAdmin : left.row() < right.row();
}

void ServerMembersListModel::recount()
{
    // The admins lead, so the first other member is found by halving: a list of many members
    // changing row by row is not walked once per row.
    int low = 0;
    int high = rowCount();
    while (low < high) {
        const int mid = low + (high - low) / 2;
        if (index(mid, 0).data(MemberListModel::IsAdminRole).toBool())
            low = mid + 1;
        else
            high = mid;
    }
    const int rows = rowCount();
    if (low == m_adminCount && rows == m_rows)
        return;
    m_adminCount = low;
    m_rows = rows;
    emit countsChanged();
}
