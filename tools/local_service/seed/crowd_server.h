#pragma once

#include <QString>
#include <QStringList>

struct ServerRecord;
struct ServiceContext;

// A server of many generated members, for the members views: the accounts are made on the spot
// (no password), join dates one every few hours back from now, usernames of two words and a
// number, each `pictureEvery`-th member with a profile picture (0: none).
struct CrowdOptions
{
    int members = 300;
    // The first `admins` generated members are admins.
    int admins = 10;
    int pictureEvery = 10;
    // Generated members banned from the server, after the members.
    int bans = 0;
    // Accounts that join as well, and those of them that are admins.
    QStringList extraMembers;
    QStringList extraAdmins;
};

ServerRecord &addCrowdServer(ServiceContext &context, const QString &name, const QString &creator, const CrowdOptions &options);
