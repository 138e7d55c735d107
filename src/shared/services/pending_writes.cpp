/*
 * Keeps named flush callbacks in one process-wide list; adding a name again replaces its callback
 * and moves it to the end.
 */
#include "shared/services/pending_writes.h"

#include <utility>
#include <vector>

namespace {
std::vector<std::pair<QString, PendingWrites::Flush>> &registry()
{
    static std::vector<std::pair<QString, PendingWrites::Flush>> flushes;
    return flushes;
}
} // namespace

void PendingWrites::add(const QString &name, Flush flush)
{
    remove(name);
    registry().emplace_back(name, std::move(flush));
}

void PendingWrites::remove(const QString &name)
{
    std::erase_if(registry(), [&](const auto &entry) { return entry.first == name; });
}

QCoro::Task<void> PendingWrites::flushAll()
{
    // A copy, because the registry may change while this coroutine is suspended in a flush.
    const auto flushes = registry();
    for (const auto &[name, flush] : flushes)
        co_await flush();
}
