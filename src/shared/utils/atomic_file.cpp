#include "shared/utils/atomic_file.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <filesystem>
#include <system_error>

#ifdef Q_OS_WIN
#include <io.h>
#else
#include <unistd.h>
#endif

namespace {

std::filesystem::path nativePath(const QString &path)
{
#ifdef Q_OS_WIN
    return std::filesystem::path(path.toStdWString());
#else
    return std::filesystem::path(QFile::encodeName(path).toStdString());
#endif
}

bool syncToDisk(QFile &file)
{
#ifdef Q_OS_WIN
    return ::_commit(file.handle()) == 0;
#else
    return ::fsync(file.handle()) == 0;
#endif
}

} // namespace

std::optional<QString> AtomicFile::write(const QString &path, const QByteArray &bytes)
{
    const QString folder = QFileInfo(path).absolutePath();
    if (!QDir().mkpath(folder))
        return QStringLiteral("cannot create folder %1").arg(folder);

    const QString tmpPath = path + QLatin1String(".tmp");
    QFile tmp(tmpPath);
    if (!tmp.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return tmp.errorString();
    if (tmp.write(bytes) != bytes.size() || !tmp.flush())
        return tmp.errorString();
    if (!syncToDisk(tmp))
        return QStringLiteral("cannot flush %1 to disk").arg(tmpPath);
    tmp.close();

    // QFile::rename refuses an existing target; std::filesystem::rename replaces it (rename(2) on
    // POSIX, MoveFileEx with MOVEFILE_REPLACE_EXISTING on Windows).
    std::error_code error;
    std::filesystem::rename(nativePath(tmpPath), nativePath(path), error);
    if (error)
        return QString::fromStdString(error.message());
    return std::nullopt;
}
