/*
 * Serves the banned users to the views and finds them by user id. A new list either resets the
 * model, when the ids or their order differ, or is compared row by row with the old one, so that
 * unchanged rows need no update. The list and the id index have to agree at all times, as find()
 * uses the index to reach into the list.
 */
#include "features/dashboard/widgets/server_content/right_sidebar/bans_tab/banned_user_list_model.h"

#include "features/dashboard/widgets/server_content/right_sidebar/server_settings/utils/server_settings_texts.h"
#include "shared/utils/changed_rows.h"
#include "shared/utils/profile_picture_urls.h"

namespace {

// Compares the id and the fields data() shows. A field that gets a role must be added here as
// well, or a change in it alone goes unnoticed while the ids stay the same.
bool sameRow(const BannedUser &a, const BannedUser &b)
{
    return a.userId == b.userId && a.issueDate == b.issueDate && a.userInfo.username == b.userInfo.username
           && a.userInfo.identifier == b.userInfo.identifier
           && a.userInfo.profilePictureThumbnailS3Key == b.userInfo.profilePictureThumbnailS3Key;
}

} // namespace

int BannedUserListModel::rowCount(const QModelIndex &parent) const { return parent.isValid() ? 0 : int(m_users.size()); }

QVariant BannedUserListModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= m_users.size())
        return {};
    const BannedUser &user = m_users[index.row()];
    switch (role) {
    case UserIdRole: return user.userId;
    case UsernameRole: return user.userInfo.username;
    case IdentifierRole: return user.userInfo.identifier;
    case AvatarUrlRole: return profilePictureUrlFromS3Key(user.userInfo.profilePictureThumbnailS3Key).value_or(QString());
    case BannedDateTextRole: return formatBannedDate(user.issueDate.toQDateTime());
    default: return {};
    }
}

QHash<int, QByteArray> BannedUserListModel::roleNames() const
{
    return {{UserIdRole, "userId"},
            {UsernameRole, "username"},
            {IdentifierRole, "identifier"},
            {AvatarUrlRole, "avatarUrl"},
            {BannedDateTextRole, "bannedDateText"}};
}

void BannedUserListModel::setBannedUsers(QList<BannedUser> users)
{
    bool sameIds = users.size() == m_users.size();
    for (qsizetype i = 0; sameIds && i < users.size(); ++i)
        sameIds = users[i].userId == m_users[i].userId;
    if (!sameIds) {
        beginResetModel();
        m_users = std::move(users);
        m_rowOf.clear();
        // Filled from the back, so that with a duplicate id the first row is inserted last and
        // wins.
        for (qsizetype i = m_users.size() - 1; i >= 0; --i)
            m_rowOf.insert(m_users[i].userId, i);
        endResetModel();
        return;
    }
    // The ids match row for row here, so m_rowOf stays right without a rebuild. The comparison
    // reads both lists and therefore has to come before the move.
    replaceChangedRows(*this, int(users.size()), [&](int i) { return !sameRow(users[i], m_users[i]); },
                       [&] { m_users = std::move(users); });
}

// The pointer reaches into m_users: use it before the next setBannedUsers(), and don't keep it
// across a co_await.
const BannedUser *BannedUserListModel::find(const QString &userId) const
{
    const auto row = m_rowOf.constFind(userId);
    return row == m_rowOf.cend() ? nullptr : &m_users[*row];
}

QString BannedUserListModel::formatBannedDate(const QDateTime &date)
{
    return ServerSettingsTexts::sinceDate(QStringLiteral("Banned since "), date);
}
