#pragma once

#include <QString>
#include <QStringList>

// Starts a downloaded installer as a separate process without waiting for it. On Windows it
// goes through the shell, so an installer that asks for elevation gets its prompt.
class InstallerProcess
{
public:
    static bool start(const QString &program, const QStringList &arguments);
};
