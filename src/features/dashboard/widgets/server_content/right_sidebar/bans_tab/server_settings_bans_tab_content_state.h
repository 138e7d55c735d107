#pragma once

#include <QHash>
#include <QObject>
#include <QPointer>
#include <QQmlParserStatus>
#include <QQuickItem>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <memory>
#include <optional>

#include <qcorotask.h>

#include "features/dashboard/widgets/server_content/right_sidebar/bans_tab/banned_user_list_model.h"
#include "shared/widgets/notification_type.h"

class SelectedServerState;
class ServerSettingsBansTabContentState;
class ServerSettingsDialogState;
struct DashboardRequests;

// One banned user's card: the unbanning flag (its lock), the confirmation and the request.
// Owned by the tab, keyed by user id.
class BannedUserCardState : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made by the Bans tab")
    Q_PROPERTY(QString userId READ userId CONSTANT)
    Q_PROPERTY(bool unbanning READ unbanning NOTIFY unbanningChanged)

public:
    BannedUserCardState(ServerSettingsBansTabContentState *tab, const QString &userId);

    QString userId() const { return m_userId; }
    bool unbanning() const { return m_unbanning; }

    // Asks in the central menu around `context`, or unbans at once outside one.
    Q_INVOKABLE void confirmUnban(QQuickItem *context);
    QCoro::Task<void> handleUnban();

signals:
    void unbanningChanged();

private:
    void setUnbanning(bool unbanning);

    QPointer<ServerSettingsBansTabContentState> m_tab;
    QString m_userId;
    bool m_unbanning = false;
};

// The Bans tab of Server Settings: the ban list, loaded each time the tab is built and after
// each unban, in the reply's order. The dialog (or, without one, the selected server's state)
// gives the server and the request objects; results go to the dialog's banner and out through
// `notify`.
class ServerSettingsBansTabContentState : public QObject, public QQmlParserStatus
{
    Q_OBJECT
    Q_INTERFACES(QQmlParserStatus)
    QML_ELEMENT
    Q_MOC_INCLUDE("features/dashboard/screens/dashboard_screen_state.h")
    Q_MOC_INCLUDE("features/dashboard/widgets/server_content/right_sidebar/server_settings_dialog_state.h")
    Q_PROPERTY(ServerSettingsDialogState *dialog READ dialog WRITE setDialog NOTIFY serverChanged)
    Q_PROPERTY(SelectedServerState *server READ server WRITE setServer NOTIFY serverChanged)
    Q_PROPERTY(bool loading READ loading NOTIFY loadingChanged)
    Q_PROPERTY(BannedUserListModel *bannedUsers READ bannedUsers CONSTANT)
    // The reply's count; 0 before one came.
    Q_PROPERTY(int count READ count NOTIFY bansChanged)

public:
    explicit ServerSettingsBansTabContentState(QObject *parent = nullptr);

    ServerSettingsDialogState *dialog() const;
    void setDialog(ServerSettingsDialogState *dialog);
    SelectedServerState *server() const { return m_server; }
    void setServer(SelectedServerState *server);
    void report(const QString &message, NotificationType::Value type);
    QString serverId() const { return m_serverId; }
    std::shared_ptr<const DashboardRequests> requests() const { return m_requests; }
    bool loading() const { return m_loading; }
    BannedUserListModel *bannedUsers() const { return m_bannedUsers; }
    int count() const { return int(m_count.value_or(0)); }

    // Made on first use and kept while the tab lives; null for an id not listed.
    Q_INVOKABLE BannedUserCardState *cardState(const QString &userId);

    QCoro::Task<void> fetchBans();
    // After an unban: the list again, then the dashboard's reload, which runs even when the tab
    // is gone by then.
    QCoro::Task<void> reloadAfterUnban();

    void classBegin() override {}
    void componentComplete() override;

signals:
    void serverChanged();
    void loadingChanged();
    void bansChanged();
    void notify(const QString &message, NotificationType::Value type);

private:
    void setLoading(bool loading);

    QPointer<ServerSettingsDialogState> m_dialog;
    QPointer<SelectedServerState> m_server;
    std::shared_ptr<const DashboardRequests> m_requests;
    QString m_serverId;
    bool m_started = false;
    bool m_loading = true;
    BannedUserListModel *m_bannedUsers;
    std::optional<qint64> m_count;
    quint64 m_request = 0;
    QHash<QString, BannedUserCardState *> m_cards;
};
