/*
 * Keeps the servers in a hash map by id, next to a list of ids that remembers creation order.
 * create() and remove() change both together, and forMember() depends on that, because it walks
 * the list and looks up each id in the map. Records are handed out as pointers and references into
 * the map, which hold until that server is removed.
 */
#include "servers/server_store.h"

#include <QRandomGenerator>
#include <QUuid>

bool ServerRecord::isMember(const QString &userId) const
{
    return membership(userId) != nullptr;
}

bool ServerRecord::isBanned(const QString &userId) const
{
    for (const Ban &ban : bans) {
        if (ban.userId == userId)
            return true;
    }
    return false;
}

// The pointer refers into `members`, so it is good only until that list changes. Null means the
// user isn't a member.
const Membership *ServerRecord::membership(const QString &userId) const
{
    for (const Membership &member : members) {
        if (member.userId == userId)
            return &member;
    }
    return nullptr;
}

ServerRecord &ServerStore::create(const QString &name, const QString &creatorId)
{
    ServerRecord server;
    server.id = QUuid::createUuid().toString(QUuid::WithoutBraces);
    server.name = name;
    server.creatorId = creatorId;
    server.creationDate = wire_time::now();
    server.admins = {creatorId};
    server.members = {{creatorId, server.creationDate}};
    server.inviteCode = freshInviteCode();
    m_order.append(server.id);
    // A separate copy for the key, because server.id is emptied or left unspecified once the
    // record is moved into the map.
    const QString id = server.id;
    return m_servers.insert_or_assign(id, std::move(server)).first->second;
}

ServerRecord *ServerStore::byId(const QString &id)
{
    const auto it = m_servers.find(id);
    return it == m_servers.end() ? nullptr : &it->second;
}

ServerRecord *ServerStore::byInviteCode(const QString &code)
{
    for (auto &[id, server] : m_servers) {
        if (server.inviteCode == code)
            return &server;
    }
    return nullptr;
}

void ServerStore::remove(QString id)
{
    m_servers.erase(id);
    m_order.removeAll(id);
}

QList<ServerRecord *> ServerStore::forMember(const QString &userId)
{
    QList<ServerRecord *> result;
    for (const QString &id : std::as_const(m_order)) {
        // operator[] would add a blank record for an unknown id, so m_order must hold no id that
        // m_servers lacks.
        ServerRecord &server = m_servers[id];
        if (server.isMember(userId))
            result.append(&server);
    }
    return result;
}

QString ServerStore::freshInviteCode() const
{
    // Leaves out I, O, l, 0 and 1, which are easily confused when read or typed.
    static const char alphabet[] = "ABCDEFGHJKLMNPQRSTUVWXYZabcdefghijkmnopqrstuvwxyz23456789";
    for (;;) {
        QString code;
        // sizeof counts the closing NUL, hence the minus one: the array has 58 bytes, and
        // bounded(57) gives an index from 0 to 56.
        for (int i = 0; i < 10; ++i)
            code += QLatin1Char(alphabet[QRandomGenerator::system()->bounded(int(sizeof alphabet - 1))]);
        bool taken = false;
        for (const auto &[id, server] : m_servers)
            taken = taken || server.inviteCode == code;
        // A code already in use is thrown away and drawn again, which lets byInviteCode() stop at
        // its first match.
        if (!taken)
            return code;
    }
}
