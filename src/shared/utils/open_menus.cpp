/*
 * Keeps the close actions in one process-wide list, in order of registration and keyed by owner
 * address, and runs them on request.
 */
#include "shared/utils/open_menus.h"

#include <algorithm>
#include <utility>
#include <vector>

namespace {

struct Entry
{
    const void *owner;
    OpenMenus::CloseAction close;
};

std::vector<Entry> &entries()
{
    // Built on first use, so it does not depend on the order in which globals are initialised.
    static std::vector<Entry> registered;
    return registered;
}

auto find(const void *owner)
{
    return std::find_if(entries().begin(), entries().end(),
                        [owner](const Entry &entry) { return entry.owner == owner; });
}

} // namespace

void OpenMenus::add(const void *owner, CloseAction close)
{
    if (const auto it = find(owner); it != entries().end())
        it->close = std::move(close);
    else
        entries().push_back({owner, std::move(close)});
}

void OpenMenus::remove(const void *owner)
{
    if (const auto it = find(owner); it != entries().end())
        entries().erase(it);
}

void OpenMenus::dismissAll()
{
    // Removals during the loop change only the live list, and pop-ups added meanwhile wait for the
    // next call.
    const std::vector<Entry> snapshot = entries();
    for (const Entry &entry : snapshot) {
        // Calling an empty std::function would throw.
        if (entry.close)
            entry.close();
    }
}

qsizetype OpenMenus::count()
{
    return qsizetype(entries().size());
}
