#pragma once

#include <QByteArray>
#include <QDir>
#include <QString>

#include "shared/services/app_hosts.h"

// Gives this process per-user folders of its own under `home` (the data, config and cache
// folders, made empty), so nothing reads or writes the real user's files.
inline void isolateUserFolders(const QString &home)
{
    for (const char *name : {"XDG_DATA_HOME", "XDG_CONFIG_HOME", "XDG_CACHE_HOME"}) {
        const QString dir = QDir(home).filePath(QString::fromLatin1(name));
        QDir().mkpath(dir);
        qputenv(name, dir.toLocal8Bit());
    }
}

// Points the API, CDN and download hosts at `hostAndPort` ("127.0.0.1:9" where nothing may
// answer) and reloads them.
inline void pointHostsAt(const QString &hostAndPort)
{
    for (const char *name : {"CORVALEN_API_HOST", "CORVALEN_CDN_HOST", "CORVALEN_DOWNLOAD_HOST"})
        qputenv(name, hostAndPort.toLatin1());
    AppHosts::reloadForTests();
}

// Trusts the CA certificates in `caFile` the way development builds do: names the file in
// CORVALEN_EXTRA_CA_FILE and reloads the hosts. False when the file cannot be installed.
inline bool trustCaFile(const QString &caFile)
{
    qputenv("CORVALEN_EXTRA_CA_FILE", caFile.toLocal8Bit());
    AppHosts::reloadForTests();
    return AppHosts::installExtraCa();
}
