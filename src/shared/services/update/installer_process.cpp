/*
 * Launches a program detached from this one and reports only whether the launch worked. Windows
 * goes through the platform layer, whose Win32Error becomes false; elsewhere QProcess starts the
 * file once its owner may read and execute it.
 */
#include "shared/services/update/installer_process.h"

#ifdef Q_OS_WIN
#include "platform/windows/installer_launch.h"
#include "platform/windows/win32_error.h"

#include <QDir>
#else
#include <QFile>
#include <QProcess>
#endif

bool InstallerProcess::start(const QString &program, const QStringList &arguments)
{
#ifdef Q_OS_WIN
    std::vector<std::wstring> wideArguments;
    wideArguments.reserve(std::size_t(arguments.size()));
    for (const QString &argument : arguments)
        wideArguments.push_back(argument.toStdWString());
    try {
        platform::windows::startDetached(QDir::toNativeSeparators(program).toStdWString(), wideArguments);
        return true;
    } catch (const platform::windows::Win32Error &) {
        return false;
    }
#else
    // A downloaded file carries no execute permission; it is only started after its checksum
    // matched.
    QFile::setPermissions(program, QFile::permissions(program) | QFileDevice::ExeOwner | QFileDevice::ReadOwner);
    // True means the process started; how it ends is not seen here.
    return QProcess::startDetached(program, arguments);
#endif
}
