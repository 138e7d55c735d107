#pragma once

#include <QAbstractListModel>
#include <QColor>
#include <QCoroTask>
#include <QHash>
#include <QLoggingCategory>
#include <QPointer>
#include <QQuickItem>
#include <QSet>
#include <QVariantList>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

#include <optional>

#include "features/dashboard/screens/dashboard_models.h"
#include "features/dashboard/screens/dashboard_screen_state.h"
#include "features/dashboard/services/members/server_member.h"

Q_DECLARE_LOGGING_CATEGORY(lcMediaGrid)

// The media grid's items, newest first, keyed by media id. It owns what the cards change
// locally: the count overrides and the like in flight of each item, so a card scrolled out of
// view and back, or rebuilt, shows the same counts, and a like that fails after its card is
// gone is still undone. Overrides last until the media record is replaced.
class ServerMediaGridModel : public QAbstractListModel
{
    Q_OBJECT
    QML_ELEMENT

    // The owner of the request objects, the New marks and the refresh.
    Q_PROPERTY(DashboardScreenState *dashboard READ dashboard WRITE setDashboard NOTIFY inputsChanged)
    // The tab's media record; null while there is none.
    Q_PROPERTY(MediaListModel *mediaData READ mediaData WRITE setMediaData NOTIFY inputsChanged)
    Q_PROPERTY(QString serverId READ serverId WRITE setServerId NOTIFY inputsChanged)
    Q_PROPERTY(QVariantMap currentUser READ currentUser WRITE setCurrentUser NOTIFY inputsChanged)
    Q_PROPERTY(QString currentUserAvatar READ currentUserAvatar WRITE setCurrentUserAvatar NOTIFY inputsChanged)
    Q_PROPERTY(QVariantList members READ members WRITE setMembers NOTIFY inputsChanged)
    Q_PROPERTY(QString mediaCookieHeader READ mediaCookieHeader WRITE setMediaCookieHeader NOTIFY inputsChanged)
    Q_PROPERTY(QString assetsCookieHeader READ assetsCookieHeader WRITE setAssetsCookieHeader NOTIFY inputsChanged)
    Q_PROPERTY(int mediaTab READ mediaTab WRITE setMediaTab NOTIFY inputsChanged)

    Q_PROPERTY(QColor newColour READ newColour NOTIFY inputsChanged)
    Q_PROPERTY(QString emptyMediaMessage READ emptyMediaMessage NOTIFY inputsChanged)
    Q_PROPERTY(QString emptyMediaIcon READ emptyMediaIcon NOTIFY inputsChanged)
    Q_PROPERTY(bool hasMedia READ hasMedia NOTIFY countChanged)
    Q_PROPERTY(int count READ count NOTIFY countChanged)

public:
    enum Role {
        MediaIdRole = Qt::UserRole + 1,
        TitleRole,
        IsNewRole,
        UploaderNameRole,
        UploaderAvatarUrlRole,
        FooterRole,
        CommentsTextRole,
        LikesTextRole,
        LikedRole,
        LikeBusyRole,
        ThumbnailUrlRole,
        DurationTextRole,
    };
    Q_ENUM(Role)

    // The counts a card changed, kept per media id.
    struct Override
    {
        qint64 likes = 0;
        QStringList likesFrom;
        qint64 views = 0;
    };

    explicit ServerMediaGridModel(QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    DashboardScreenState *dashboard() const { return m_dashboard; }
    void setDashboard(DashboardScreenState *dashboard);
    MediaListModel *mediaData() const { return m_source; }
    void setMediaData(MediaListModel *source);
    QString serverId() const { return m_serverId; }
    void setServerId(const QString &id);
    QVariantMap currentUser() const { return m_currentUser; }
    void setCurrentUser(const QVariantMap &user);
    QString currentUserAvatar() const { return m_currentUserAvatar; }
    void setCurrentUserAvatar(const QString &source);
    QVariantList members() const { return m_memberMaps; }
    void setMembers(const QVariantList &members);
    QString mediaCookieHeader() const { return m_mediaCookieHeader; }
    void setMediaCookieHeader(const QString &header);
    QString assetsCookieHeader() const { return m_assetsCookieHeader; }
    void setAssetsCookieHeader(const QString &header);
    int mediaTab() const { return m_tab.index(); }
    void setMediaTab(int tab);

    QColor newColour() const;
    QString emptyMediaMessage() const;
    QString emptyMediaIcon() const;
    bool hasMedia() const { return m_source != nullptr; }
    int count() const { return int(m_items.size()); }

    // The like button: true when a like or unlike started; false while one runs or without a user.
    Q_INVOKABLE bool toggleLike(const QString &mediaId);
    // A tap on the card: drops the New mark, then hands the item to the maximized view.
    Q_INVOKABLE void open(const QString &mediaId, QQuickItem *context);
    // Whether the signed-in user may delete the item: its creator, or an admin of the server.
    Q_INVOKABLE bool canDeleteMedia(const QString &mediaId) const;
    // The delete menu's action: asks for confirmation, then deletes.
    Q_INVOKABLE void confirmDelete(const QString &mediaId, QQuickItem *context);

    // The confirmation's action: a refresh follows only a 200; a failure is logged, not raised.
    QCoro::Task<void> deleteMedia(QString mediaId);
    std::optional<Override> overrideOf(const QString &mediaId) const;

signals:
    void inputsChanged();
    void countChanged();
    // An item was handed to the maximized view.
    void mediaOpened(const QString &mediaId);

private:
    QCoro::Task<void> sendLike(QString mediaId, bool unlike, quint64 generation);
    // What a card shows besides its item: the members, the user and the own avatar. When one
    // of them changed, every row is new to the views, even where the item is not.
    enum class CardInputs { Same, Changed };
    void reload(CardInputs inputs = CardInputs::Same);
    void dropOverrides();
    void rowChanged(const QString &mediaId);
    int rowOf(const QString &mediaId) const;
    const ServerMediaItem *itemOf(const QString &mediaId) const;
    bool isNew(const QString &mediaId) const;
    std::optional<QString> currentUserId() const;
    ServerMember uploaderOf(const ServerMediaItem &item) const;
    Override countsOf(const ServerMediaItem &item) const;
    // Liking adds the user once more; unliking takes one occurrence away, never below 0.
    static void applyLike(Override &counts, const QString &userId, bool like);

    QPointer<DashboardScreenState> m_dashboard;
    QPointer<MediaListModel> m_source;
    QString m_serverId;
    QVariantMap m_currentUser;
    QString m_currentUserAvatar;
    QVariantList m_memberMaps;
    QList<ServerMember> m_members;
    QString m_mediaCookieHeader;
    QString m_assetsCookieHeader;
    ServerMediaTab m_tab = ServerMediaTab::videos;

    QList<ServerMediaItem> m_items;
    QHash<QString, bool> m_newMarks;
    QHash<QString, Override> m_overrides;
    QSet<QString> m_likesInFlight;
    // Bumped whenever the overrides are dropped, so a late like answer leaves the new record alone.
    quint64 m_generation = 0;
};
