#pragma once

#include <QCoroTask>
#include <QDateTime>
#include <QHash>
#include <QLoggingCategory>
#include <QPointer>
#include <QQuickItem>
#include <QVariant>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>
#include <functional>
#include <memory>
#include <optional>

#include "features/dashboard/models/server_media_tab.h"
#include "features/dashboard/screens/dashboard_models.h"
#include "features/dashboard/screens/selected_server_state.h"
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
// server's state (its data for the selected tab), the user, the signed CDN cookies and the
// new-media tracker. Each property notifies only its own changes. Views below it draw these and
// call back; none of them loads on its own.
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
    Q_PROPERTY(bool serversLoading READ serversLoading NOTIFY serversLoadingChanged)
    Q_PROPERTY(QString selectedServerId READ selectedServerIdText NOTIFY selectedServerIdChanged)
    Q_PROPERTY(bool hasSelectedServer READ hasSelectedServer NOTIFY selectedServerIdChanged)
    // What the views below show of the selected server, kept while a deselection slides out.
    Q_PROPERTY(SelectedServerState *selectedServer READ selectedServer CONSTANT)

    // The signed-in user's record; empty texts and nulls while there is none.
    Q_PROPERTY(bool hasUser READ hasUser NOTIFY userChanged)
    Q_PROPERTY(QString userId READ userId NOTIFY userChanged)
    Q_PROPERTY(QString username READ username NOTIFY userChanged)
    Q_PROPERTY(QString userIdentifier READ userIdentifier NOTIFY userChanged)
    // Dates, or null when never changed.
    Q_PROPERTY(QVariant usernameUpdatedAt READ usernameUpdatedAt NOTIFY userChanged)
    Q_PROPERTY(QVariant identifierUpdatedAt READ identifierUpdatedAt NOTIFY userChanged)
    Q_PROPERTY(bool userLoading READ userLoading NOTIFY userLoadingChanged)
    Q_PROPERTY(QString avatarSource READ avatarSource NOTIFY avatarSourceChanged)

    Q_PROPERTY(QString assetsCookieHeader READ assetsCookieHeader NOTIFY assetsCookieHeaderChanged)

    // A notification shown again with the same text is a change too: its banner starts over.
    Q_PROPERTY(QString notificationMessage READ notificationMessage NOTIFY notificationChanged)
    Q_PROPERTY(NotificationType::Value notificationType READ notificationType NOTIFY notificationChanged)
    Q_PROPERTY(bool addServerMenuOpen READ addServerMenuOpen NOTIFY addServerMenuOpenChanged)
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
    QString selectedServerIdText() const { return selectedServerId().value_or(QString()); }
    bool hasSelectedServer() const { return selectedServerId().has_value(); }
    SelectedServerState *selectedServer() const { return m_selected; }
    bool hasUser() const { return m_user.has_value(); }
    QString userId() const { return m_user ? m_user->id : QString(); }
    QString username() const { return m_user ? m_user->username : QString(); }
    QString userIdentifier() const { return m_user ? m_user->identifier : QString(); }
    QVariant usernameUpdatedAt() const;
    QVariant identifierUpdatedAt() const;
    bool userLoading() const { return m_userLoading; }
    QString avatarSource() const { return m_avatarSource.value_or(QString()); }
    QString assetsCookieHeader() const { return m_assetsCookieHeader.value_or(QString()); }
    QString notificationMessage() const { return m_notificationMessage.value_or(QString()); }
    NotificationType::Value notificationType() const { return m_notificationType; }
    bool addServerMenuOpen() const { return m_addServerMenuOpen; }
    TextController *newServerNameController() const { return m_newServerName; }
    TextController *inviteCodeController() const { return m_inviteCode; }
    TextController *serverNameController() const { return m_serverName; }
    ServerTitleKey *serverTitleKey() const { return m_serverTitleKey; }

    // New items per tab of a server, in tab order (videos, images, audio).
    Q_INVOKABLE QList<int> newMediaCounts(const QString &serverId) const;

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

    // --- what server administration and the add-server dialog call ---
    // The add-server dialog's "Create" and "Join": what follows the reply reaches the dialog
    // only while it exists.
    QCoro::Task<void> createServer(QPointer<AddServerDialog> dialog);
    QCoro::Task<void> joinServer(QPointer<AddServerDialog> dialog);
    using Rebuild = std::function<void(const std::function<void()> &)>;
    using Notify = std::function<void(const QString &, NotificationType::Value)>;
    // True once the server is left or deleted. A failure's text goes to `reportFailure` when one
    // is given (the Server Settings dialog's banner, over which the dashboard's slot lies
    // blurred), else to the dashboard's notification; a failed leave raises after that, a
    // failed delete returns false.
    QCoro::Task<bool> leaveServer(QString serverId, Notify reportFailure = {});
    QCoro::Task<bool> deleteServer(QString serverId, Notify reportFailure = {});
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

    std::optional<QString> selectedServerId() const { return m_selected->selectedId(); }
    const QList<Server> &serverList() const { return m_servers; }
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
    static QString getBaseUrl(const QString &url);

signals:
    void serversLoadingChanged();
    void selectedServerIdChanged();
    void userChanged();
    void userLoadingChanged();
    void avatarSourceChanged();
    void assetsCookieHeaderChanged();
    void notificationChanged();
    void addServerMenuOpenChanged();

protected:
    void componentComplete() override;
    void itemChange(ItemChange change, const ItemChangeData &value) override;

private:
    QCoro::Task<void> getServers(bool isBackgroundRefresh = false);
    QCoro::Task<void> getUserInfo();
    QCoro::Task<void> loadSeenMedia(QString userId);
    void setSelectedServer(const std::optional<QString> &id);
    void applyViewerMembership(const QString &serverId, bool isAdmin, const std::optional<QString> &bannerUrl);
    void showNotification(const QString &message, NotificationType::Value type);
    void openServerSettings();
    void addServerMenuClosed();
    QCoro::Task<void> addServer(bool join, QPointer<AddServerDialog> dialog);
    // Leaving and deleting: the request, then the notification, deselection and a list reload.
    QCoro::Task<bool> endMembership(std::function<QCoro::Task<void>()> request, QString success, bool raiseFailure,
                                    Notify reportFailure);

    QCoro::Task<void> manageAssetsCloudfrontCookieLifecycle();
    QCoro::Task<void> fetchAndScheduleAssetsCloudfrontCookie();
    QCoro::Task<void> manageCloudfrontCookieLifecycle(QString serverId);
    QCoro::Task<void> fetchAndScheduleCloudfrontCookie(QString serverId);
    void scheduleAssetsRenewal(std::chrono::milliseconds delay);
    void scheduleServerCookieRenewal(const QString &serverId, std::chrono::milliseconds delay);

    // Redraws the server list's rows, and the selected server's record, from the held data.
    void rebuildServerRows();
    void setServersLoading(bool loading);
    void setUser(const std::optional<UserInfo> &user);
    void setUserLoading(bool loading);
    void setAvatarSource(const std::optional<QString> &source);
    void setAssetsCookieHeader(const std::optional<QString> &header);
    void clearNotification();
    static QDateTime now() { return TimerSource::utcNow(); }

    SecureStorage &m_store;
    std::shared_ptr<DashboardRequests> m_requests;
    // Shared with the last flush at dispose, which outlives this state.
    std::shared_ptr<NewMediaTracker> m_tracker;
    ServerListModel *m_serverModel;
    SelectedServerState *m_selected;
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

    std::optional<UserInfo> m_user;
    bool m_userLoading = true;
    std::optional<QString> m_avatarSource;
    bool m_seenMediaLoading = false;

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
