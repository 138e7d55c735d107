#pragma once

#include <QStandardPaths>

#include <memory>

#include "features/dashboard/screens/dashboard_requests.h"
#include "features/dashboard/screens/selected_server_state.h"
#include "features/dashboard/services/seen_media/file_seen_media_storage.h"
#include "features/dashboard/utils/new_media/new_media_tracker.h"
#include "support/service_fixture.h"

// The selected server's state as the dashboard leaves it for the settings tabs, without the
// dashboard: the server selected, its record, the signed-in user and the request objects.
struct SelectedServerHost
{
    SelectedServerHost(const QString &serverId, const QString &creatorId, const QString &userId)
        : requests(std::make_shared<DashboardRequests>()),
          state(std::make_shared<NewMediaTracker>(std::make_shared<FileSeenMediaStorage>()))
    {
        Server record;
        record.id = serverId;
        record.serverName = QStringLiteral("Harbour");
        record.creator = creatorId;
        record.accentColour = QStringLiteral("#FFFFFF");
        state.setRequests(requests);
        state.setCurrentUserId(userId);
        state.select(serverId);
        state.setRecord(record);
    }

    std::shared_ptr<DashboardRequests> requests;
    SelectedServerState state;
};

// Users of the settings tests, all with the password "correct horse": the creator cora, the
// admins ada and cyd, the member bob, and zed, who is banned.
struct SettingsCast
{
    QString cora, ada, bo, cy, zed;
    QString serverId;

    static QString email(const char *name) { return QLatin1String(name) + QStringLiteral("@corvalen.test"); }

    void add(LocalService &service)
    {
        const QString password = QStringLiteral("correct horse");
        cora = service.addUser(email("cora"), QStringLiteral("cora"), password);
        ada = service.addUser(email("ada"), QStringLiteral("ada"), password);
        bo = service.addUser(email("bob"), QStringLiteral("bob"), password);
        cy = service.addUser(email("cyd"), QStringLiteral("cyd"), password);
        zed = service.addUser(email("zed"), QStringLiteral("zed"), password);
        const QList<QPair<QString, QString>> identifiers = {{cora, QStringLiteral("C0RA")}, {ada, QStringLiteral("ADA1")},
                                                           {bo, QStringLiteral("0001")}, {cy, QStringLiteral("CY22")},
                                                           {zed, QStringLiteral("1111")}};
        for (const auto &[id, identifier] : identifiers)
            service.state().accounts.byId(id)->identifier = identifier;
        serverId = service.state().servers.create(QStringLiteral("Harbour"), cora).id;
        reset(service);
    }

    // Every test starts from the same membership: actions change it.
    void reset(LocalService &service) const
    {
        ServerRecord &server = *service.state().servers.byId(serverId);
        const wire_time::Instant now = wire_time::now();
        using namespace std::chrono_literals;
        server.members = {{cora, now - 24h * 900}, {ada, now - 24h * 400}, {bo, now - 24h * 800}, {cy, now - 24h * 10}};
        server.admins = {cora, ada, cy};
        server.bans = {{zed, now - 24h * 2}};
        server.inviteCode = QStringLiteral("Hb7kQ2xZ");
        server.inviteRegeneratedAt.reset();
        server.inviteRegeneratedBy.reset();
    }
};
