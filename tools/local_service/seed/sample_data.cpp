#include "seed/sample_data.h"

#include "service_context.h"

#include <QCryptographicHash>

#include <chrono>

namespace {

using namespace std::chrono_literals;

QString addUser(ServiceContext &context, const QString &email, const QString &username, const QString &identifier,
                std::chrono::hours age)
{
    QString id;
    context.accounts.registerAccount(email, username, QStringLiteral("corvalen-demo"), &id);
    Account *account = context.accounts.byId(id);
    account->identifier = identifier;
    account->creationDate = wire_time::now() - age;
    return id;
}

ServerRecord &addServer(ServiceContext &context, const QString &name, const QString &creator, const QString &accent,
                        std::chrono::hours age)
{
    ServerRecord &server = context.servers.create(name, creator);
    server.creationDate = wire_time::now() - age;
    server.members.first().joinDate = server.creationDate;
    server.accentColour = accent;
    return server;
}

void join(ServerRecord &server, const QString &userId, std::chrono::hours ago, bool admin = false)
{
    server.members.append({userId, wire_time::now() - ago});
    if (admin)
        server.admins.append(userId);
}

// An update manifest that names the running version, so the demo offers no update.
void addUpdateManifest(ServiceContext &context)
{
    const QByteArray installer = "Corvalen sample installer\n";
    const QString installerPath = QStringLiteral("/windows/Corvalen-install-1.0.0.exe");
    context.files.insert(installerPath, {installer, "application/octet-stream"});
    const Json manifest{{"version", "1.0.0"},
                        {"url", context.cdnUrl(installerPath.mid(1)).toStdString()},
                        {"sha256", QCryptographicHash::hash(installer, QCryptographicHash::Sha256).toHex().toStdString()}};
    context.files.insert(QStringLiteral("/windows/latest.json"), {QByteArray::fromStdString(manifest.dump()), "application/json"});
}

} // namespace

void seedSampleData(ServiceContext &context, const QString &mediaCacheDir)
{
    Q_UNUSED(mediaCacheDir);
    const QString demo = addUser(context, QStringLiteral("demo@corvalen.test"), QStringLiteral("demo"), QStringLiteral("DEMO"), 24h * 90);
    const QString mira = addUser(context, QStringLiteral("mira@corvalen.test"), QStringLiteral("mira"), QStringLiteral("M1RA"), 24h * 60);
    const QString tomas = addUser(context, QStringLiteral("tomas@corvalen.test"), QStringLiteral("tomas"), QStringLiteral("T0M5"), 24h * 30);
    const QString ines = addUser(context, QStringLiteral("ines@corvalen.test"), QStringLiteral("ines"), QStringLiteral("1NES"), 24h * 10);

    ServerRecord &film = addServer(context, QStringLiteral("Film Club"), demo, QStringLiteral("#00AFEF"), 24h * 80);
    join(film, mira, 24h * 50, true);
    join(film, tomas, 24h * 20);

    ServerRecord &field = addServer(context, QStringLiteral("Field Recordings"), mira, QStringLiteral("#FFE800"), 24h * 55);
    join(field, demo, 24h * 40);
    join(field, ines, 24h * 5);

    ServerRecord &pixel = addServer(context, QStringLiteral("Pixel Garden"), tomas, QStringLiteral("#EC268F"), 24h * 25);
    join(pixel, demo, 24h * 15, true);
    pixel.bans.append({ines, wire_time::now() - 24h * 2});

    addUpdateManifest(context);
}
