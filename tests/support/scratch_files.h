#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>
#include <QTemporaryDir>

// A file of `bytes` bytes in the test's folder, for uploads and drops; its path, or empty when
// it cannot be written.
inline QString writeFilledFile(const QTemporaryDir &dir, const QString &name, qsizetype bytes)
{
    const QString path = dir.filePath(name);
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(QByteArray(bytes, 'x')) != bytes)
        return {};
    return path;
}
