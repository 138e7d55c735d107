#pragma once

#include <QDir>
#include <QProcessEnvironment>
#include <QString>

// Gives a child process per-user folders of its own under `home` (the data, config and cache
// folders, made empty), so it reads and writes none of the real user's files.
inline void giveUserFolders(QProcessEnvironment &environment, const QString &home)
{
    for (const char *name : {"XDG_DATA_HOME", "XDG_CONFIG_HOME", "XDG_CACHE_HOME"}) {
        const QString path = QDir(home).filePath(QString::fromLatin1(name));
        QDir().mkpath(path);
        environment.insert(QString::fromLatin1(name), path);
    }
}

// Points a child's API and download hosts where nothing answers: its update check fails
// quietly, as offline.
inline void pointOffline(QProcessEnvironment &environment)
{
    environment.insert(QStringLiteral("CORVALEN_API_HOST"), QStringLiteral("127.0.0.1:9"));
    environment.insert(QStringLiteral("CORVALEN_DOWNLOAD_HOST"), QStringLiteral("127.0.0.1:9"));
}
