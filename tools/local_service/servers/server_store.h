#pragma once

#include "http/http_date.h"
#include "http/service_request.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>
#include <unordered_map>

struct Membership
{
    QString userId;
    wire_time::Instant joinDate;
};

struct Ban
{
    QString userId;
    wire_time::Instant issueDate;
};

struct ServerRecord
{
    QString id;
    QString name;
    QString creatorId;
    wire_time::Instant creationDate;
    QStringList admins;  // creator first
    QString accentColour = QStringLiteral("#FFFFFF");
    std::optional<QString> bannerMediaId;
    QList<Membership> members;
    QList<Ban> bans;
    QString inviteCode;
    std::optional<wire_time::Instant> inviteRegeneratedAt;
    std::optional<QString> inviteRegeneratedBy;
    qint64 capacityBytes = 5LL * 1024 * 1024 * 1024;

    bool isMember(const QString &userId) const;
    bool isAdmin(const QString &userId) const { return admins.contains(userId); }
    bool isBanned(const QString &userId) const;
    const Membership *membership(const QString &userId) const;
};

// The servers (communities), their members, admins, bans and invite codes.
class ServerStore
{
public:
    ServerRecord &create(const QString &name, const QString &creatorId);
    ServerRecord *byId(const QString &id);
    ServerRecord *byInviteCode(const QString &code);
    void remove(QString id);  // by value: callers pass ids that live in the removed entry
    // The servers the user belongs to, in creation order.
    QList<ServerRecord *> forMember(const QString &userId);

    QString freshInviteCode() const;

private:
    // Node-based, so references stay valid while other entries come and go.
    std::unordered_map<QString, ServerRecord> m_servers;
    QStringList m_order;
};
