#pragma once

#include <QAbstractListModel>
#include <QColor>
#include <QHash>
#include <QList>
#include <QtQml/qqmlregistration.h>

#include "features/dashboard/services/media/server_media_item.h"
#include "features/dashboard/services/servers/server.h"

// The server list as the sidebar draws it, keyed by server id: a new list with the same ids in
// the same order changes rows in place, so banners keep their delegates.
class ServerListModel : public QAbstractListModel
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Owned by the dashboard state")
public:
    enum Role {
        ServerIdRole = Qt::UserRole + 1,
        ServerNameRole,
        CreatorRole,
        AdminsRole,
        BannerUrlRole,
        AccentColourRole,
        AccentColourHexRole,
        SelectedRole,
        NewCountsRole,
    };
    Q_ENUM(Role)

    struct Row
    {
        Server server;
        QColor accentColour;
        bool selected = false;
        // New items per tab, in tab order.
        QList<int> newCounts;

        bool operator==(const Row &) const = default;
    };

    using QAbstractListModel::QAbstractListModel;

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    void setRows(QList<Row> rows);
    const QList<Row> &rows() const { return m_rows; }

private:
    QList<Row> m_rows;
};

// The media of the selected tab, keyed by media id in the same way.
class MediaListModel : public QAbstractListModel
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Owned by the dashboard state")
public:
    enum Role {
        MediaIdRole = Qt::UserRole + 1,
        CreatedByRole,
        TitleRole,
        DescriptionRole,
        ContentTypeRole,
        FileSizeBytesRole,
        S3KeyRole,
        ThumbnailS3KeyRole,
        UploadDateRole,
        ViewsRole,
        LikesRole,
        CommentsRole,
        OriginalFilenameRole,
        DurationMsRole,
        IsNewRole,
    };
    Q_ENUM(Role)

    struct Row
    {
        ServerMediaItem item;
        bool isNew = false;

        bool operator==(const Row &) const = default;
    };

    using QAbstractListModel::QAbstractListModel;

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    void setRows(QList<Row> rows);
    const QList<Row> &rows() const { return m_rows; }

private:
    QList<Row> m_rows;
};
