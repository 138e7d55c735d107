/*
 * Writes the bytes to a ".tmp" file beside the target, flushes it to disk and renames it over the
 * target, so the target is never half written. The result is an error text, empty on success. The
 * temporary name is fixed, so two writes to one path must not overlap.
 */
#include "shared/services/atomic_file.h"

#include <QFile>

#ifdef Q_OS_WIN
#include <io.h>
#include <windows.h>
#else
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <unistd.h>
#endif

namespace {

// QFile::flush() only hands the data to the system. Without this step a power loss after the
// rename could leave the new name with incomplete content.
bool syncToDisk(QFile &file)
{
#ifdef Q_OS_WIN
    return _commit(file.handle()) == 0;
#else
    return ::fsync(file.handle()) == 0;
#endif
}

// QFile::rename refuses to replace an existing file; both platforms can do it in one step.
QString replace(const QString &from, const QString &to)
{
#ifdef Q_OS_WIN
    if (MoveFileExW(reinterpret_cast<const wchar_t *>(from.utf16()),
                    reinterpret_cast<const wchar_t *>(to.utf16()),
                    MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
        return {};
    return QStringLiteral("rename failed (error %1)").arg(GetLastError());
#else
    if (::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) == 0)
        return {};
    return QStringLiteral("rename failed: %1").arg(QString::fromLocal8Bit(std::strerror(errno)));
#endif
}

} // namespace

QString writeFileAtomically(const QString &path, const QByteArray &bytes,
                            QFileDevice::Permissions permissions)
{
    const QString temporaryPath = path + QStringLiteral(".tmp");
    QFile file(temporaryPath);
    // A leftover from an interrupted write would keep its old permissions.
    file.remove();
    // The permissions are given at creation, so the file does not first exist with wider ones.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate, permissions))
        return file.errorString();
    QString error;
    if (file.write(bytes) != bytes.size() || !file.flush())
        error = file.errorString();
    else if (!syncToDisk(file))
        error = QStringLiteral("flush to disk failed");
    if (!error.isEmpty()) {
        file.close();
        file.remove();
        return error;
    }
    // Closed before the rename, because Windows does not move a file held open without delete
    // sharing.
    file.close();
    error = replace(temporaryPath, path);
    if (!error.isEmpty())
        QFile::remove(temporaryPath);
    return error;
}
