#pragma once

#include <QCoroTask>
#include <QDateTime>
#include <QHash>
#include <QLoggingCategory>
#include <QPointer>
#include <QQuickItem>
#include <QVariantList>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>
#include <functional>
#include <memory>
#include <optional>

#include "features/dashboard/models/server_media_tab.h"
#include "features/dashboard/screens/dashboard_models.h"
#include "features/dashboard/services/dashboard/server_dashboard_records.h"
#include "features/dashboard/services/members/server_member.h"
#include "features/dashboard/services/users/user_info.h"
#include "features/dashboard/widgets/server_content/right_sidebar/server_title_state.h"
#include "shared/utils/clock_timer.h"
#include "shared/widgets/notification_type.h"
#include "shared/widgets/text_controller.h"

Q_DECLARE_LOGGING_CATEGORY(lcDashboard)

class AddServerDialog;
class NewMediaTracker;
class SecureStorage;
struct DashboardRequests;

// The one owner of everything the dashboard shows: the server list and selection, the selected
// server's data for the selected tab, the user, the signed CDN cookies and the new-media
// tracker. Views below it draw these and call back; none of them loads on its own.
class DashboardScreenState : public QQuickItem
{
    // One pending one-shot call; replacing or resetting it cancels the call.
    struct SlotDeleter
    {
        void operator()(ClockTimer *timer) const;
    };
    using Slot = std::unique_ptr<ClockTimer, SlotDeleter>;
    static Slot callAfter(std::chrono::milliseconds delay, std::function<void()> fn);

    Q_OBJECT
    QML_ELEMENT

    Q_PROPERTY(ServerListModel *servers READ servers CONSTANT)
    Q_PROPERTY(bool serversLoading READ serversLoading NOTIFY changed)
    Q_PROPERTY(QString selectedServerId READ selectedServerIdText NOTIFY changed)
    Q_PROPERTY(bool hasSelectedServer READ hasSelectedServer NOTIFY changed)
    Q_PROPERTY(int selectedTab READ selectedTabIndex NOTIFY changed)

    Q_PROPERTY(MediaListModel *media READ media CONSTANT)
    Q_PROPERTY(bool hasTabMedia READ hasTabMedia NOTIFY changed)
    Q_PROPERTY(int mediaCount READ mediaCount NOTIFY changed)
    Q_PROPERTY(bool mediaLoading READ mediaLoading NOTIFY changed)
    Q_PROPERTY(QVariantList members READ members NOTIFY changed)
    Q_PROPERTY(QVariantMap storage READ storage NOTIFY changed)
    Q_PROPERTY(bool hasStorage READ hasStorage NOTIFY changed)

    Q_PROPERTY(QVariantMap user READ user NOTIFY changed)
    Q_PROPERTY(bool hasUser READ hasUser NOTIFY changed)
    Q_PROPERTY(bool userLoading READ userLoading NOTIFY changed)
    Q_PROPERTY(QString avatarSource READ avatarSource NOTIFY changed)

    Q_PROPERTY(QString assetsCookieHeader READ assetsCookieHeader NOTIFY changed)
    Q_PROPERTY(QString serverCookieHeader READ serverCookieHeader NOTIFY changed)

    Q_PROPERTY(QString notificationMessage READ notificationMessage NOTIFY changed)
    Q_PROPERTY(NotificationType::Value notificationType READ notificationType NOTIFY changed)
    Q_PROPERTY(bool addServerMenuOpen READ addServerMenuOpen NOTIFY changed)
    Q_PROPERTY(TextController *newServerNameController READ newServerNameController CONSTANT)
    Q_PROPERTY(TextController *inviteCodeController READ inviteCodeController CONSTANT)
    Q_PROPERTY(TextController *serverNameController READ serverNameController CONSTANT)
    Q_PROPERTY(ServerTitleKey *serverTitleKey READ serverTitleKey CONSTANT)

public:
    explicit DashboardScreenState(QQuickItem *parent = nullptr);
    // Tests pass their own store and call start() themselves.
    explicit DashboardScreenState(SecureStorage &store, QQuickItem *parent = nullptr);
    ~DashboardScreenState() override;

    // Loads the server list and the user; QML starts it when the view is complete.
    void start();

    // --- what QML reads ---
    ServerListModel *servers() const { return m_serverModel; }
    bool serversLoading() const { return m_serversLoading; }
    QString selectedServerIdText() const { return m_selectedId.value_or(QString()); }
    bool hasSelectedServer() const { return m_selectedId.has_value(); }
    int selectedTabIndex() const { return m_selectedTab.index(); }
    MediaListModel *media() const { return m_mediaModel; }
    bool hasTabMedia() const { return m_tabMedia.has_value(); }
    int mediaCount() const { return m_tabMedia ? int(m_tabMedia->count) : 0; }
    bool mediaLoading() const { return m_mediaLoading; }
    QVariantList members() const;
    QVariantMap storage() const;
    bool hasStorage() const { return m_storage.has_value(); }
    QVariantMap user() const;
    bool hasUser() const { return m_user.has_value(); }
    bool userLoading() const { return m_userLoading; }
    QString avatarSource() const { return m_avatarSource.value_or(QString()); }
    QString assetsCookieHeader() const { return m_assetsCookieHeader.value_or(QString()); }
    QString serverCookieHeader() const { return m_serverCookieHeader.value_or(QString()); }
    QString notificationMessage() const { return m_notificationMessage.value_or(QString()); }
    NotificationType::Value notificationType() const { return m_notificationType; }
    bool addServerMenuOpen() const { return m_addServerMenuOpen; }
    TextController *newServerNameController() const { return m_newServerName; }
    TextController *inviteCodeController() const { return m_inviteCode; }
    TextController *serverNameController() const { return m_serverName; }
    ServerTitleKey *serverTitleKey() const { return m_serverTitleKey; }

    // New items per tab of a server, in tab order (videos, images, audio).
    Q_INVOKABLE QList<int> newMediaCounts(const QString &serverId) const;
    // Whether the item of the selected tab was new when the tab was loaded.
    Q_INVOKABLE bool isNewMedia(const QString &mediaId) const;
    Q_INVOKABLE void dismissNew(const QString &mediaId);

    // --- what QML calls ---
    // A banner tap: deselects the selected server, else selects this one.
    Q_INVOKABLE void tapServer(const QString &serverId);
    // Selects a server; an empty id deselects.
    Q_INVOKABLE void selectServer(const QString &serverId);
    Q_INVOKABLE void changeTab(int tab);
    // The rows of a tab's default-tab menu: each {label, iconPath, iconColour, enabled}.
    Q_INVOKABLE QVariantList defaultTabMenuRows(int tab) const;
    // The enabled row's action.
    Q_INVOKABLE void makeDefaultTab(int tab);
    // A server banner's context menu for the signed-in user, in menu order: "settings" for an
    // admin, then "delete" for the server's creator or "leave" for anyone else.
    Q_INVOKABLE QStringList serverBannerMenuActions(const QString &serverId) const;
    // One of those rows tapped, its menu already closed.
    Q_INVOKABLE void runServerBannerMenuAction(const QString &serverId, const QString &action);
    Q_INVOKABLE void refreshSelectedServerData();
    // The title bar's add-server action: opens the dialog unless it is open already.
    Q_INVOKABLE void showAddServerMenu();
    // The content area's report of a finished upload and of a storage change.
    Q_INVOKABLE void mediaUploaded(const QString &serverId, const QString &mediaContext, const QString &mediaId);
    Q_INVOKABLE void storageChanged(const QString &serverId);
    Q_INVOKABLE void updateUserProfilePicture(const QString &source);
    // The user tab's refresh: refetches the user record and rebuilds, without waiting.
    Q_INVOKABLE void refreshUserInfo();
    Q_INVOKABLE void onWindowFocus();

    // --- what the media browser, the viewer and server administration call ---
    QCoro::Task<void> fetchSelectedServerData(bool clearData = false);
    QCoro::Task<void> refreshServerStorage(QString serverId);
    // The add-server dialog's "Create" and "Join": what follows the reply reaches the dialog
    // only while it exists.
    QCoro::Task<void> createServer(QPointer<AddServerDialog> dialog);
    QCoro::Task<void> joinServer(QPointer<AddServerDialog> dialog);
    QCoro::Task<void> leaveServer(QString serverId);
    QCoro::Task<void> deleteServer(QString serverId);
    using Rebuild = std::function<void(const std::function<void()> &)>;
    using Notify = std::function<void(const QString &, NotificationType::Value)>;
    // The dialog's actions run only while `dialog` exists: the reply can come after it has closed.
    QCoro::Task<void> updateServerName(QString serverId, Rebuild rebuild, std::function<void(bool)> setSaving,
                                       Notify notify, QPointer<QObject> dialog);
    void syncServerName(const QString &serverId, const QString &name);
    void updateServerAccentColour(const QString &serverId, const QString &hex);
    void updateServerBanner(const QString &serverId, const std::optional<QString> &source);
    void uploadCompleted(const QString &serverId, ServerMediaTab tab, const QString &mediaId);
    // Forgets the sign-in on this machine and shows the sign-in screen; sends nothing.
    QCoro::Task<void> handleLogOut();

    // The stored assets CDN cookie in the secure store.
    static const QString assetsCookieHeaderKey;
    static const QString assetsCookieExpirationKey;

    std::optional<QString> selectedServerId() const { return m_selectedId; }
    ServerMediaTab selectedTab() const { return m_selectedTab; }
    const QList<Server> &serverList() const { return m_servers; }
    const std::optional<GetServerMediaData> &tabMedia() const { return m_tabMedia; }
    const std::optional<GetServerStorageData> &storageData() const { return m_storage; }
    const QList<ServerMember> &memberList() const { return m_members; }
    const DashboardRequests &requests() const;
    // For tasks that may outlive this state; null before start().
    std::shared_ptr<const DashboardRequests> sharedRequests() const { return m_requests; }
    NewMediaTracker &newMediaTracker() const { return *m_tracker; }

    // Keep a held source unless the incoming one is a new path or the held one is about to
    // expire; a blank incoming keeps only a local file that still exists.
    static std::optional<QString> resolveMediaUrl(const std::optional<QString> &current,
                                                  const std::optional<QString> &incoming, const QDateTime &nowUtc);
    // A URL whose "Expires" lies 60 s or less ahead, or does not read as seconds, is expired.
    static bool isSignedUrlExpired(const QString &url, const QDateTime &nowUtc);
    static QString baseUrl(const QString &url);

signals:
    // Every change of what the dashboard shows.
    void changed();

protected:
    void componentComplete() override;
    void itemChange(ItemChange change, const ItemChangeData &value) override;

private:
    QCoro::Task<void> getServers(bool isBackgroundRefresh = false);
    QCoro::Task<void> getUserInfo();
    QCoro::Task<void> loadSeenMedia(QString userId);
    void setSelectedServer(const std::optional<QString> &id);
    bool isStaleDashboardRequest(quint64 counter, const QString &serverId) const;
    QCoro::Task<void> pollMediaThumbnail(QString serverId, ServerMediaTab tab, QString mediaId);
    void showNotification(const QString &message, NotificationType::Value type);
    void openServerSettings();
    void addServerMenuClosed();
    QCoro::Task<void> addServer(bool join, QPointer<AddServerDialog> dialog);
    // Leaving and deleting: the request, then the notification, deselection and a list reload.
    QCoro::Task<void> endMembership(std::function<QCoro::Task<void>()> request, QString success, bool raiseFailure);

    QCoro::Task<void> manageAssetsCloudfrontCookieLifecycle();
    QCoro::Task<void> fetchAndScheduleAssetsCloudfrontCookie();
    QCoro::Task<void> manageCloudfrontCookieLifecycle(QString serverId);
    QCoro::Task<void> fetchAndScheduleCloudfrontCookie(QString serverId);
    void scheduleAssetsRenewal(std::chrono::milliseconds delay);
    void scheduleServerCookieRenewal(const QString &serverId, std::chrono::milliseconds delay);

    // Redraws everything the views read from the held data.
    void rebuild();
    void rebuildServerRows();
    void rebuildMediaRows();
    static QDateTime now() { return TimerSource::utcNow(); }

    SecureStorage &m_store;
    std::shared_ptr<DashboardRequests> m_requests;
    // Shared with the last flush at dispose, which outlives this state.
    std::shared_ptr<NewMediaTracker> m_tracker;
    ServerListModel *m_serverModel;
    MediaListModel *m_mediaModel;
    TextController *m_newServerName;
    TextController *m_inviteCode;
    TextController *m_serverName;
    ServerTitleKey *m_serverTitleKey;
    QMetaObject::Connection m_firstFrame;
    QMetaObject::Connection m_windowFocus;
    bool m_started = false;

    QList<Server> m_servers;
    bool m_serversLoading = true;
    std::optional<QDateTime> m_lastListLoad;
    quint64 m_listLoadCounter = 0;
    QHash<QString, QColor> m_accentColours;
    std::optional<QString> m_selectedId;
    ServerMediaTab m_selectedTab = ServerMediaTab::videos;

    std::optional<GetServerMediaData> m_tabMedia;
    bool m_mediaLoading = false;
    QList<ServerMember> m_members;
    std::optional<GetServerStorageData> m_storage;
    quint64 m_dashboardRequestCounter = 0;
    quint64 m_storageRequestCounter = 0;

    std::optional<UserInfo> m_user;
    bool m_userLoading = true;
    std::optional<QString> m_avatarSource;
    bool m_seenMediaLoading = false;

    std::optional<QString> m_serverCookieHeader;
    QHash<QString, QDateTime> m_serverCookieExpiry;
    Slot m_serverCookieTimer;
    std::optional<QString> m_assetsCookieHeader;
    std::optional<QDateTime> m_assetsCookieExpiry;
    Slot m_assetsCookieTimer;

    // Set when a log-out begins: nothing of this session is stored after that.
    bool m_loggingOut = false;

    std::optional<QString> m_notificationMessage;
    NotificationType::Value m_notificationType = NotificationType::Success;
    Slot m_notificationTimer;
    bool m_addServerMenuOpen = false;
};
