#pragma once

#include <QPointer>
#include <QSortFilterProxyModel>
#include <QtQml/qqmlregistration.h>

class MemberListModel;

// The right sidebar's member list over the selected server's keyed member model: the admins
// first, then everybody else, each group in the order the dashboard holds (also after a row
// changes in place), with the size of each group for its heading.
class ServerMembersListModel : public QSortFilterProxyModel
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(MemberListModel *members READ members WRITE setMembers NOTIFY membersChanged)
    Q_PROPERTY(int adminCount READ adminCount NOTIFY countsChanged)
    Q_PROPERTY(int otherCount READ otherCount NOTIFY countsChanged)

public:
    explicit ServerMembersListModel(QObject *parent = nullptr);

    MemberListModel *members() const { return m_members; }
    void setMembers(MemberListModel *members);
    int adminCount() const { return m_adminCount; }
    int otherCount() const { return rowCount() - m_adminCount; }

signals:
    void membersChanged();
    void countsChanged();

protected:
    bool lessThan(const QModelIndex &left, const QModelIndex &right) const override;

private:
    void recount();

    QPointer<MemberListModel> m_members;
    int m_adminCount = 0;
    int m_rows = 0;
};
