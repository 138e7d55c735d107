/*
 * Exposes the dashboard's servers and media to QML as two flat list models. The state builds a
 * complete new row list and passes it to setRows, which hands it to replaceRows; that compares ids
 * by position and either updates changed rows or resets the model. Delegates then read single
 * values through data(), under the names that roleNames() gives. Rows are held by value, so a
 * change to the state's own records shows only after the next setRows.
 */
#include "features/dashboard/screens/dashboard_models.h"

#include "shared/utils/changed_rows.h"

namespace {

// An absent text becomes an invalid QVariant, which QML sees as undefined, so it stays distinct
// from an empty string.
QVariant optionalText(const std::optional<QString> &text) { return text ? QVariant(*text) : QVariant(); }

QVariantMap interaction(const MediaInteraction &value)
{
    return {{QStringLiteral("count"), value.count}, {QStringLiteral("from"), value.from}};
}

// Replaces rows in place when the ids stay the same in the same order, else resets.
template <typename Row, typename IdOf>
void replaceRows(QAbstractListModel &model, QList<Row> &current, QList<Row> next, IdOf idOf,
                 const std::function<void()> &beginReset, const std::function<void()> &endReset)
{
    // The size test comes first and also guards the loop, which indexes both lists with the same
    // i.
    bool sameIds = current.size() == next.size();
    for (qsizetype i = 0; sameIds && i < next.size(); ++i)
        sameIds = idOf(current[i]) == idOf(next[i]);
    // Ids a, b against b, a count as different, so a mere reorder resets the model, as does an
    // added or removed row.
    if (!sameIds) {
        beginReset();
        // Must lie between the two reset calls, as views may read the model again as soon as the
        // reset ends.
        current = std::move(next);
        endReset();
        return;
    }
    // The comparison reads both lists, so the move that empties next is passed as a separate step
    // and must not happen before the comparisons are done.
    replaceChangedRows(model, int(next.size()), [&](int i) { return !(current[i] == next[i]); },
                       [&] { current = std::move(next); });
}

} // namespace

// A flat list has no children, so any valid parent reports 0 rows.
int ServerListModel::rowCount(const QModelIndex &parent) const { return parent.isValid() ? 0 : int(m_rows.size()); }

QVariant ServerListModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= m_rows.size())
        return {};
    const Row &row = m_rows[index.row()];
    switch (role) {
    case ServerIdRole: return row.server.id;
    case ServerNameRole: return row.server.serverName;
    case CreatorRole: return row.server.creator;
    case AdminsRole: return row.server.admins;
    case BannerUrlRole: return optionalText(row.server.bannerUrl);
    // The two accent roles have different sources: this is the QColor the state chose for the row,
    // the hex role is the text in the server record.
    case AccentColourRole: return row.accentColour;
    case AccentColourHexRole: return row.server.accentColour;
    case SelectedRole: return row.selected;
    case NewCountsRole: return QVariant::fromValue(row.newCounts);
    default: return {};
    }
}

// The keys must match the cases in data(); a role missing here cannot be reached by name from a
// delegate.
QHash<int, QByteArray> ServerListModel::roleNames() const
{
    return {{ServerIdRole, "serverId"},           {ServerNameRole, "serverName"},
            {CreatorRole, "creator"},             {AdminsRole, "admins"},
            {BannerUrlRole, "bannerUrl"},         {AccentColourRole, "accentColour"},
            {AccentColourHexRole, "accentColourHex"}, {SelectedRole, "selected"},
            {NewCountsRole, "newCounts"}};
}

void ServerListModel::setRows(QList<Row> rows)
{
    // beginResetModel and endResetModel are protected, so the free function gets them wrapped in
    // lambdas made inside the class.
    replaceRows(*this, m_rows, std::move(rows), [](const Row &row) { return row.server.id; },
                [this] { beginResetModel(); }, [this] { endResetModel(); });
}

int MediaListModel::rowCount(const QModelIndex &parent) const { return parent.isValid() ? 0 : int(m_rows.size()); }

QVariant MediaListModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= m_rows.size())
        return {};
    const ServerMediaItem &item = m_rows[index.row()].item;
    switch (role) {
    case MediaIdRole: return item.id;
    case CreatedByRole: return item.createdBy;
    case TitleRole: return item.title;
    case DescriptionRole: return optionalText(item.description);
    case ContentTypeRole: return item.contentType;
    case FileSizeBytesRole: return item.fileSizeBytes;
    case S3KeyRole: return item.s3Key;
    case ThumbnailS3KeyRole: return optionalText(item.thumbnailS3Key);
    case UploadDateRole: return item.uploadDate.toQDateTime();
    case ViewsRole: return interaction(item.views);
    case LikesRole: return interaction(item.likes);
    case CommentsRole: return interaction(item.comments);
    case OriginalFilenameRole: return item.originalFilenameDisplay();
    // The count is passed as a plain 64-bit integer, since QML has no use for a chrono duration.
    case DurationMsRole: return qint64(item.duration.count());
    // Belongs to the row, not to the media item, so the mark can change while the item stays
    // equal.
    case IsNewRole: return m_rows[index.row()].isNew;
    default: return {};
    }
}

QHash<int, QByteArray> MediaListModel::roleNames() const
{
    return {{MediaIdRole, "mediaId"},
            {CreatedByRole, "createdBy"},
            {TitleRole, "title"},
            {DescriptionRole, "description"},
            {ContentTypeRole, "contentType"},
            {FileSizeBytesRole, "fileSizeBytes"},
            {S3KeyRole, "s3Key"},
            {ThumbnailS3KeyRole, "thumbnailS3Key"},
            {UploadDateRole, "uploadDate"},
            {ViewsRole, "views"},
            {LikesRole, "likes"},
            {CommentsRole, "comments"},
            {OriginalFilenameRole, "originalFilename"},
            {DurationMsRole, "durationMs"},
            {IsNewRole, "isNew"}};
}

// Row equality includes isNew, so a cleared mark alone changes rows in place without a reset.
void MediaListModel::setRows(QList<Row> rows)
{
    replaceRows(*this, m_rows, std::move(rows), [](const Row &row) { return row.item.id; },
                [this] { beginResetModel(); }, [this] { endResetModel(); });
}
