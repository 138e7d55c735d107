#pragma once

#include <QDateTime>
#include <QHash>
#include <QObject>
#include <QPointer>
#include <QQmlParserStatus>
#include <QQuickItem>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <chrono>
#include <memory>
#include <optional>

#include <qcorotask.h>

#include "features/dashboard/screens/member_list_model.h"
#include "features/dashboard/services/members/member_responses.h"
#include "shared/utils/clock_timer.h"
#include "shared/widgets/notification_type.h"

class MemberCardState;
class SelectedServerState;
class ServerSettingsDialogState;
struct DashboardRequests;

// The Members tab of Server Settings: the invite code (fetched once, blurred until revealed,
// copied, regenerated at most once per 900 s on the service's clock) and the member list
// (admins first, then by join date) whose cards promote, demote, kick and ban. The dialog (or,
// without one, the selected server's state) gives the server, the user and the request objects
// when the tab is built; results go to the dialog's banner and out through `notify`.
class ServerSettingsMembersTabContentState : public QObject, public QQmlParserStatus
{
    Q_OBJECT
    Q_INTERFACES(QQmlParserStatus)
    QML_ELEMENT
    Q_MOC_INCLUDE("features/dashboard/screens/dashboard_screen_state.h")
    Q_MOC_INCLUDE("features/dashboard/widgets/server_content/right_sidebar/server_settings_dialog_state.h")
    Q_PROPERTY(ServerSettingsDialogState *dialog READ dialog WRITE setDialog NOTIFY serverChanged)
    Q_PROPERTY(SelectedServerState *server READ server WRITE setServer NOTIFY serverChanged)
    // The signed-in user's own picture (a URL or a local file), shown on their own card.
    Q_PROPERTY(QString ownAvatarUrl READ ownAvatarUrl WRITE setOwnAvatarUrl NOTIFY ownAvatarUrlChanged)
    Q_PROPERTY(QString creatorId READ creatorId NOTIFY serverChanged)
    Q_PROPERTY(QString currentUserId READ currentUserId NOTIFY serverChanged)

    Q_PROPERTY(bool inviteLoading READ inviteLoading NOTIFY loadingChanged)
    Q_PROPERTY(bool membersLoading READ membersLoading NOTIFY loadingChanged)
    // Either of the two: the whole tab shows its skeleton.
    Q_PROPERTY(bool loading READ loading NOTIFY loadingChanged)

    Q_PROPERTY(bool hasInviteCode READ hasInviteCode NOTIFY inviteChanged)
    // The code, or "--------" without one.
    Q_PROPERTY(QString inviteCodeText READ inviteCodeText NOTIFY inviteChanged)
    Q_PROPERTY(bool revealed READ revealed NOTIFY revealedChanged)
    Q_PROPERTY(bool copied READ copied NOTIFY copiedChanged)
    Q_PROPERTY(bool regenerating READ regenerating NOTIFY inviteChanged)
    // These follow the 1 s ticks of the cooldown.
    Q_PROPERTY(bool inCooldown READ inCooldown NOTIFY cooldownChanged)
    Q_PROPERTY(bool regenerateEnabled READ regenerateEnabled NOTIFY cooldownChanged)
    Q_PROPERTY(QString countdownText READ countdownText NOTIFY cooldownChanged)
    Q_PROPERTY(QString regenerateTooltipText READ regenerateTooltipText NOTIFY cooldownChanged)

    Q_PROPERTY(MemberListModel *members READ members CONSTANT)
    // The reply's count; 0 before one came.
    Q_PROPERTY(int count READ count NOTIFY membersChanged)

public:
    static constexpr qint64 cooldownSeconds = 900;

    explicit ServerSettingsMembersTabContentState(QObject *parent = nullptr);
    ~ServerSettingsMembersTabContentState() override;

    ServerSettingsDialogState *dialog() const;
    void setDialog(ServerSettingsDialogState *dialog);
    SelectedServerState *server() const { return m_server; }
    void setServer(SelectedServerState *server);
    // The report of an action: the dialog's banner and `notify`.
    void report(const QString &message, NotificationType::Value type);
    QString ownAvatarUrl() const { return m_ownAvatarUrl; }
    void setOwnAvatarUrl(const QString &url);
    QString creatorId() const { return m_creatorId; }
    QString currentUserId() const { return m_currentUserId.value_or(QString()); }
    QString serverId() const { return m_serverId; }
    std::shared_ptr<const DashboardRequests> requests() const { return m_requests; }

    bool inviteLoading() const { return m_inviteLoading; }
    bool membersLoading() const { return m_membersLoading; }
    bool loading() const { return m_inviteLoading || m_membersLoading; }
    bool hasInviteCode() const { return m_inviteCode.has_value(); }
    QString inviteCodeText() const { return m_inviteCode.value_or(QStringLiteral("--------")); }
    std::optional<QString> inviteCode() const { return m_inviteCode; }
    bool revealed() const { return m_revealed; }
    bool copied() const { return m_copied; }
    bool regenerating() const { return m_regenerating; }
    bool inCooldown() const;
    bool regenerateEnabled() const { return !m_regenerating && !inCooldown(); }
    // The remaining seconds' text during the cooldown, else "".
    QString countdownText() const;
    QString regenerateTooltipText() const;
    bool countdownRunning() const { return m_countdown.isActive(); }

    MemberListModel *members() const { return m_members; }
    int count() const { return int(m_count.value_or(0)); }
    bool hasMemberList() const { return m_hasMemberList; }

    // The card state of a member, made on first use and kept until its card lets it go. Null
    // for an id not listed.
    Q_INVOKABLE MemberCardState *cardState(const QString &memberId);
    // The member's card went (scrolled away, back in the list's pool): its state goes too, so a
    // list scrolled through does not keep one for every member, unless an action runs on it,
    // which the card shows again when it comes back.
    Q_INVOKABLE void releaseCardState(const QString &memberId);
    // The picture a member's card shows: the user's own for their card, else the thumbnail's
    // URL ("" for none).
    Q_INVOKABLE QString avatarUrl(const QString &memberId, const QString &thumbnailKey) const;
    // "Member since March 5, 2024 at 3:07 PM", in local time.
    Q_INVOKABLE static QString formatJoinDate(const QDateTime &date);

    Q_INVOKABLE void toggleRevealed();
    // Only with a code: the clipboard takes it, the "Copied" bubble shows, copied is set for 2 s.
    Q_INVOKABLE void copyInviteCode();
    // Asks in the central menu around `context` (regenerates at once outside one).
    Q_INVOKABLE void confirmRegenerateInviteCode(QQuickItem *context);

    QCoro::Task<void> fetchInviteCode();
    QCoro::Task<void> fetchMembersCount();
    QCoro::Task<void> regenerateInviteCode();
    // After a member action: the list again, then the dashboard's reload, which runs even when
    // the tab is gone by then.
    QCoro::Task<void> reloadAfterAction();

    void classBegin() override {}
    void componentComplete() override;

signals:
    void serverChanged();
    void ownAvatarUrlChanged();
    void loadingChanged();
    void inviteChanged();
    void revealedChanged();
    void copiedChanged();
    void cooldownChanged();
    void membersChanged();
    void notify(const QString &message, NotificationType::Value type);
    // The view shows the "Copied" bubble (again, restarting its 2 s).
    void copiedBubbleRequested();

private:
    static QDateTime now() { return TimerSource::utcNow(); }
    qint64 elapsedSeconds() const;
    void setInvite(const std::optional<InviteCodeData> &data, std::optional<std::chrono::microseconds> skew);
    void startCountdownTimer();
    void onCountdownTick();
    void setInviteLoading(bool loading);
    void setMembersLoading(bool loading);

    QPointer<ServerSettingsDialogState> m_dialog;
    QPointer<SelectedServerState> m_server;
    std::shared_ptr<const DashboardRequests> m_requests;
    QString m_serverId;
    QString m_creatorId;
    std::optional<QString> m_currentUserId;
    QString m_ownAvatarUrl;
    bool m_started = false;

    std::optional<QString> m_inviteCode;
    std::optional<QDateTime> m_lastRegeneratedAt;
    std::optional<InviteCodeUser> m_lastRegeneratedBy;
    std::optional<std::chrono::microseconds> m_clockSkew;
    bool m_inviteLoading = true;
    bool m_regenerating = false;
    bool m_revealed = false;
    bool m_copied = false;
    ClockTimer m_countdown;
    ClockTimer m_copiedTimer;

    MemberListModel *m_members;
    std::optional<qint64> m_count;
    bool m_hasMemberList = false;
    bool m_membersLoading = true;
    quint64 m_membersRequest = 0;
    QHash<QString, MemberCardState *> m_cards;
};
