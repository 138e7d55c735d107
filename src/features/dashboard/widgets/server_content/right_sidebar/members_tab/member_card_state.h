#pragma once

#include <QObject>
#include <QPointer>
#include <QQuickItem>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <qcorotask.h>

class ServerSettingsMembersTabContentState;
struct ServerMember;

// One member's card in the Members tab: the action running on it (its lock: no menu opens and
// nothing starts while it is set), the confirmation and the request. Owned by the tab, keyed by
// member id, so a card that scrolls away and back shows the same spinner.
class MemberCardState : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made by the Members tab")
    Q_PROPERTY(QString memberId READ memberId CONSTANT)
    Q_PROPERTY(MemberAction runningAction READ runningAction NOTIFY runningActionChanged)
    Q_PROPERTY(bool busy READ busy NOTIFY runningActionChanged)
    // The own card offers nothing.
    Q_PROPERTY(bool isCurrentUser READ isCurrentUser CONSTANT)

public:
    // promoteDemote promotes a member who is not an admin and demotes one who is.
    enum MemberAction { None, PromoteDemote, Kick, Ban };
    Q_ENUM(MemberAction)

    MemberCardState(ServerSettingsMembersTabContentState *tab, const QString &memberId, bool isCurrentUser);

    QString memberId() const { return m_memberId; }
    MemberAction runningAction() const { return m_running; }
    bool busy() const { return m_running != None; }
    bool isCurrentUser() const { return m_isCurrentUser; }

    // "promote", "demote", "kick" or "ban".
    static QString verb(MemberAction action, bool targetIsAdmin);
    // The text a failed action reports: an HTTP error's JSON "message", else the fixed text.
    static QString failureText(const std::exception_ptr &error);

    // Asks in the central menu around `context`, or acts at once outside one.
    Q_INVOKABLE void confirmAction(MemberCardState::MemberAction action, QQuickItem *context);
    QCoro::Task<void> handleAction(MemberAction action);

signals:
    void runningActionChanged();

private:
    void setRunning(MemberAction action);

    QPointer<ServerSettingsMembersTabContentState> m_tab;
    QString m_memberId;
    bool m_isCurrentUser;
    MemberAction m_running = None;
};
