/*
 * Makes sure the target's folder exists, then replaces the file through one of two platform
 * variants. Both report success as nothing and failure as text, so the caller gets the result
 * unchanged.
 */
#include "shared/utils/atomic_file.h"

#include <QDir>
#include <QFileInfo>

#ifdef Q_OS_WIN
#include "platform/windows/atomic_replace.h"
#include "platform/windows/win32_error.h"
#else
#include <QFile>

#include <filesystem>
#include <system_error>

#include <unistd.h>
#endif

namespace {

#ifdef Q_OS_WIN

std::optional<QString> replace(const QString &path, const QByteArray &bytes)
{
    // The Windows helper reports failure by throwing; it becomes text here to match the other
    // variant.
    try {
        platform::windows::replaceFile(
            QDir::toNativeSeparators(QFileInfo(path).absoluteFilePath()).toStdWString(),
            std::as_bytes(std::span(bytes.constData(), std::size_t(bytes.size()))));
    } catch (const platform::windows::Win32Error &error) {
        return QString::fromStdString(error.what());
    }
    return std::nullopt;
}

#else

std::optional<QString> replace(const QString &path, const QByteArray &bytes)
{
    // Beside the target, so the rename stays within one file system. The name is fixed, so two
    // writers of one path must not overlap.
    const QString tmpPath = path + QLatin1String(".tmp");
    QFile tmp(tmpPath);
    if (!tmp.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return tmp.errorString();
    if (tmp.write(bytes) != bytes.size() || !tmp.flush())
        return tmp.errorString();
    // flush only hands the data to the system. Syncing before the rename keeps a crash from
    // leaving the final name on incomplete content.
    if (::fsync(tmp.handle()) != 0)
        return QStringLiteral("cannot flush %1 to disk").arg(tmpPath);
    tmp.close();

    // QFile::rename refuses an existing target; rename(2) replaces it.
    std::error_code error;
    std::filesystem::rename(QFile::encodeName(tmpPath).toStdString(),
                            QFile::encodeName(path).toStdString(), error);
    if (error)
        return QString::fromStdString(error.message());
    return std::nullopt;
}

#endif

} // namespace

std::optional<QString> AtomicFile::write(const QString &path, const QByteArray &bytes)
{
    const QString folder = QFileInfo(path).absolutePath();
    if (!QDir().mkpath(folder))
        return QStringLiteral("cannot create folder %1").arg(folder);
    return replace(path, bytes);
}
