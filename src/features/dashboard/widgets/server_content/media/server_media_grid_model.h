#pragma once

#include <QAbstractListModel>
#include <QColor>
#include <QCoroTask>
#include <QHash>
#include <QLoggingCategory>
#include <QPointer>
#include <QQuickItem>
#include <QSet>
#include <QtQml/qqmlregistration.h>

#include <optional>

#include "features/dashboard/screens/selected_server_state.h"
#include "features/dashboard/widgets/server_content/media/audio_card/server_media_audio_card_state.h"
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

    // The selected server: its media record, members, tab, cookie, request objects and refresh.
    Q_PROPERTY(SelectedServerState *server READ server WRITE setServer NOTIFY serverChanged)
    Q_PROPERTY(QString currentUserAvatar READ currentUserAvatar WRITE setCurrentUserAvatar NOTIFY currentUserAvatarChanged)
    Q_PROPERTY(QString assetsCookieHeader READ assetsCookieHeader WRITE setAssetsCookieHeader NOTIFY assetsCookieHeaderChanged)

    Q_PROPERTY(QColor newColour READ newColour NOTIFY tabChanged)
    Q_PROPERTY(QString emptyMediaMessage READ emptyMediaMessage NOTIFY tabChanged)
    Q_PROPERTY(QString emptyMediaIcon READ emptyMediaIcon NOTIFY tabChanged)
    // Whether the tab's media record has arrived.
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

    SelectedServerState *server() const { return m_server; }
    void setServer(SelectedServerState *server);
    QString currentUserAvatar() const { return m_currentUserAvatar; }
    void setCurrentUserAvatar(const QString &source);
    QString assetsCookieHeader() const { return m_assetsCookieHeader; }
    void setAssetsCookieHeader(const QString &header);

    QColor newColour() const;
    QString emptyMediaMessage() const;
    QString emptyMediaIcon() const;
    bool hasMedia() const { return m_server && m_server->hasTabMedia(); }
    int count() const { return int(m_items.size()); }

    // The inline player of an audio item, made on first ask; it outlives its delegate and ends
    // with the media record.
    Q_INVOKABLE ServerMediaAudioCardState *audioCard(const QString &mediaId);
    // A view the service counted from a card: the card's count goes up by one.
    void handleViewIncrement(const QString &mediaId);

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
    void serverChanged();
    void currentUserAvatarChanged();
    void assetsCookieHeaderChanged();
    void tabChanged();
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
    ServerMediaTab tab() const { return m_server ? m_server->tab() : ServerMediaTab::videos; }
    Override countsOf(const ServerMediaItem &item) const;
    // Liking adds the user once more; unliking takes one occurrence away, never below 0.
    static void applyLike(Override &counts, const QString &userId, bool like);

    QPointer<SelectedServerState> m_server;
    QString m_currentUserAvatar;
    QString m_assetsCookieHeader;

    QList<ServerMediaItem> m_items;
    QHash<QString, bool> m_newMarks;
    QHash<QString, Override> m_overrides;
    QSet<QString> m_likesInFlight;
    QHash<QString, ServerMediaAudioCardState *> m_audioCards;
    // Cards of the record before: stopped, kept for one more record while views may still read them.
    QList<QPointer<ServerMediaAudioCardState>> m_retiredAudioCards;
    // Bumped whenever the overrides are dropped, so a late like answer leaves the new record alone.
    quint64 m_generation = 0;
};
