#pragma once

#include <QCoroTask>
#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <memory>
#include <optional>

#include "features/dashboard/models/server_media_tab.h"
#include "features/dashboard/screens/dashboard_models.h"
#include "features/dashboard/screens/member_list_model.h"
#include "features/dashboard/services/dashboard/server_dashboard_records.h"
#include "features/dashboard/services/servers/server.h"

class NewMediaTracker;
struct DashboardRequests;

// The selected server as the views below the dashboard show it: its record, tab, media,
// members, storage and CDN cookie, and the loads that fill them. Each property notifies only
// its own changes, so a like or a storage refresh re-evaluates only what reads it.
// A deselection clears only `selected`: the rest keeps the last server, so the views that
// slide or fade out keep showing it until the next selection replaces it.
class SelectedServerState : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Owned by the dashboard state")

    Q_PROPERTY(bool selected READ selected NOTIFY selectedChanged)
    Q_PROPERTY(QString serverId READ serverId NOTIFY serverIdChanged)
    // "Unknown Server" while the id is not listed.
    Q_PROPERTY(QString serverName READ serverName NOTIFY serverNameChanged)
    Q_PROPERTY(QString creatorId READ creatorId NOTIFY creatorIdChanged)
    Q_PROPERTY(QString bannerUrl READ bannerUrl NOTIFY bannerUrlChanged)
    // "#" and six hexadecimal digits; "#FFFFFF" while the id is not listed.
    Q_PROPERTY(QString accentColour READ accentColour NOTIFY accentColourChanged)
    // 0 videos, 1 images, 2 audio.
    Q_PROPERTY(int tab READ tabIndex NOTIFY tabChanged)
    Q_PROPERTY(MediaListModel *media READ media CONSTANT)
    Q_PROPERTY(bool hasTabMedia READ hasTabMedia NOTIFY hasTabMediaChanged)
    Q_PROPERTY(int mediaCount READ mediaCount NOTIFY mediaCountChanged)
    Q_PROPERTY(bool mediaLoading READ mediaLoading NOTIFY mediaLoadingChanged)
    Q_PROPERTY(MemberListModel *members READ members CONSTANT)
    Q_PROPERTY(bool hasStorage READ hasStorage NOTIFY storageChanged)
    // Loading with neither members nor storage to show yet.
    Q_PROPERTY(bool sidebarLoading READ sidebarLoading NOTIFY sidebarLoadingChanged)
    // The server's signed CDN cookie for its media.
    Q_PROPERTY(QString cookieHeader READ cookieHeader NOTIFY cookieHeaderChanged)
    // The signed-in user, whose likes and rights the views show.
    Q_PROPERTY(QString currentUserId READ currentUserId NOTIFY currentUserIdChanged)
    // The admin flag of the first member with the signed-in user's id; false without a user or
    // without such a member.
    Q_PROPERTY(bool currentUserIsAdmin READ currentUserIsAdmin NOTIFY currentUserIsAdminChanged)

public:
    SelectedServerState(std::shared_ptr<NewMediaTracker> tracker, QObject *parent = nullptr);
    ~SelectedServerState() override;

    bool selected() const { return m_selected; }
    QString serverId() const { return m_serverId; }
    // The selected id; none while deselected.
    std::optional<QString> selectedId() const { return m_selected ? std::optional<QString>(m_serverId) : std::nullopt; }
    QString serverName() const;
    QString creatorId() const { return m_record ? m_record->creator : QString(); }
    QString bannerUrl() const { return m_record ? m_record->bannerUrl.value_or(QString()) : QString(); }
    QString accentColour() const;
    const std::optional<Server> &record() const { return m_record; }
    int tabIndex() const { return m_tab.index(); }
    ServerMediaTab tab() const { return m_tab; }
    MediaListModel *media() const { return m_mediaModel; }
    bool hasTabMedia() const { return m_tabMedia.has_value(); }
    int mediaCount() const { return m_tabMedia ? int(m_tabMedia->count) : 0; }
    bool mediaLoading() const { return m_mediaLoading; }
    MemberListModel *members() const { return m_memberModel; }
    const QList<ServerMember> &memberList() const;
    bool hasStorage() const { return m_storage.has_value(); }
    bool sidebarLoading() const { return m_sidebarLoading; }
    QString cookieHeader() const { return m_cookieHeader.value_or(QString()); }
    QString currentUserId() const { return m_currentUserId.value_or(QString()); }
    bool currentUserIsAdmin() const { return m_currentUserIsAdmin; }
    const std::optional<GetServerMediaData> &tabMedia() const { return m_tabMedia; }
    const std::optional<GetServerStorageData> &storageData() const { return m_storage; }
    // For tasks that may outlive this state; null before the dashboard starts.
    std::shared_ptr<const DashboardRequests> requests() const { return m_requests; }

    // Whether the item of the selected tab was new when the tab was loaded.
    bool isNewMedia(const QString &mediaId) const;
    Q_INVOKABLE void dismissNew(const QString &mediaId);

    // Loads the dashboard of the selected server's tab; `clearData` first drops the members,
    // the storage and the cookie of the server shown before.
    QCoro::Task<void> fetchSelectedServerData(bool clearData = false);
    QCoro::Task<void> refreshServerStorage(QString serverId);
    // After an upload: asks for the item until its thumbnail exists, then shows it.
    QCoro::Task<void> pollMediaThumbnail(QString serverId, ServerMediaTab tab, QString mediaId);

    // --- set by the dashboard ---
    void setRequests(std::shared_ptr<const DashboardRequests> requests) { m_requests = std::move(requests); }
    void select(const std::optional<QString> &serverId);
    void setTab(ServerMediaTab tab);
    // The list's record of the server; none while the id is not listed.
    void setRecord(const std::optional<Server> &server);
    void setCookieHeader(const std::optional<QString> &header);
    void setCurrentUserId(const std::optional<QString> &userId);
    // Marks the media rows again from the tracker, as after it has loaded.
    void rebuildMediaRows();

signals:
    void selectedChanged();
    void serverIdChanged();
    void serverNameChanged();
    void creatorIdChanged();
    void bannerUrlChanged();
    void accentColourChanged();
    void tabChanged();
    void hasTabMediaChanged();
    void mediaCountChanged();
    void mediaLoadingChanged();
    void storageChanged();
    void sidebarLoadingChanged();
    void cookieHeaderChanged();
    void currentUserIdChanged();
    void currentUserIsAdminChanged();
    // The tracker's new marks changed, so the server list's counts are redrawn.
    void newMarksChanged();
    // A dashboard load in which the signed-in user is a member: their admin role and the
    // server's banner as the reply has them, for the server list.
    void viewerMembershipLoaded(const QString &serverId, bool isAdmin, const std::optional<QString> &bannerUrl);

private:
    bool isStaleDashboardRequest(quint64 counter, const QString &serverId) const;
    void setTabMedia(std::optional<GetServerMediaData> media);
    void setMediaLoading(bool loading);
    void setMembers(QList<ServerMember> members);
    void setStorage(const std::optional<GetServerStorageData> &storage);
    void updateSidebarLoading();
    void updateCurrentUserIsAdmin();

    std::shared_ptr<NewMediaTracker> m_tracker;
    std::shared_ptr<const DashboardRequests> m_requests;
    MediaListModel *m_mediaModel;
    MemberListModel *m_memberModel;

    bool m_selected = false;
    QString m_serverId;
    std::optional<Server> m_record;
    ServerMediaTab m_tab = ServerMediaTab::videos;
    std::optional<GetServerMediaData> m_tabMedia;
    bool m_mediaLoading = false;
    std::optional<GetServerStorageData> m_storage;
    bool m_sidebarLoading = false;
    std::optional<QString> m_cookieHeader;
    std::optional<QString> m_currentUserId;
    bool m_currentUserIsAdmin = false;
    quint64 m_dashboardRequestCounter = 0;
    quint64 m_storageRequestCounter = 0;
};
