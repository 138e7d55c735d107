#pragma once

#include <QCoroTask>
#include <QString>
#include <functional>

// Debounced writes that must reach the disk before the process ends (the seen-media marks of
// the signed-in user, for one). Their owners register a flush while they exist; the close
// sequence and the installer start await flushAll before the window is destroyed.
class PendingWrites
{
public:
    using Flush = std::function<QCoro::Task<void>()>;

    static void add(const QString &name, Flush flush);
    static void remove(const QString &name);
    // Runs every registered flush once, in registration order.
    static QCoro::Task<void> flushAll();
};
