#include "shared/services/update/installer_process.h"

#ifdef Q_OS_WIN
#include <QDir>
#include <QRegularExpression>
#include <qt_windows.h>
#include <shellapi.h>
#else
#include <QFile>
#include <QProcess>
#endif

#ifdef Q_OS_WIN
namespace {
// One command-line argument quoted the way the C runtime splits them.
QString quoted(const QString &argument)
{
    if (!argument.isEmpty() && !argument.contains(QRegularExpression(QStringLiteral("[\\s\"]"))))
        return argument;
    QString result = QStringLiteral("\"");
    int backslashes = 0;
    for (QChar c : argument) {
        if (c == u'\\') {
            ++backslashes;
            continue;
        }
        if (c == u'"')
            result += QString(backslashes * 2 + 1, u'\\');
        else
            result += QString(backslashes, u'\\');
        backslashes = 0;
        result += c;
    }
    result += QString(backslashes * 2, u'\\');
    return result + u'"';
}
} // namespace
#endif

bool InstallerProcess::start(const QString &program, const QStringList &arguments)
{
#ifdef Q_OS_WIN
    QStringList parts;
    for (const QString &argument : arguments)
        parts.append(quoted(argument));
    const std::wstring file = QDir::toNativeSeparators(program).toStdWString();
    const std::wstring parameters = parts.join(u' ').toStdWString();
    SHELLEXECUTEINFOW info{};
    info.cbSize = sizeof(info);
    info.fMask = SEE_MASK_NOASYNC;
    info.lpVerb = L"open";
    info.lpFile = file.c_str();
    info.lpParameters = parameters.c_str();
    info.nShow = SW_SHOWNORMAL;
    return ShellExecuteExW(&info);
#else
    // A downloaded file carries no execute permission; it is only started after its checksum
    // matched.
    QFile::setPermissions(program, QFile::permissions(program) | QFileDevice::ExeOwner | QFileDevice::ReadOwner);
    return QProcess::startDetached(program, arguments);
#endif
}
