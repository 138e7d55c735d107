/*
 * Finds unseen media by comparing the latest ids of each server's tabs with the stored seen ids.
 * `load` fills the seen sets; tab loads reported before it finishes wait in `m_pendingMarks`, and
 * counts stay empty until then. Later changes set `m_dirty` and start the save timer, whose
 * timeout makes `save` queue a snapshot. A single `drainWrites` loop empties that queue, and
 * `flush` waits for it through `writesIdle`.
 */
#include "features/dashboard/utils/new_media/new_media_tracker.h"

#include <QPointer>
#include <QCoroSignal>

namespace {

MediaIdSet minus(const MediaIdSet &from, const MediaIdSet &removed)
{
    MediaIdSet result;
    for (const QString &id : from) {
        if (!removed.contains(id))
            result.insert(id);
    }
    return result;
}

} // namespace

NewMediaTracker::NewMediaTracker(std::shared_ptr<const FileSeenMediaStorage> storage, QObject *parent)
    : QObject(parent), m_storage(std::move(storage))
{
    m_saveTimer.setSingleShot(true);
    m_saveTimer.setInterval(saveDelay);
    // A coarse timer may fire up to 5 % early; the write must not come before its delay.
    m_saveTimer.setTimerType(Qt::PreciseTimer);
    connect(&m_saveTimer, &ClockTimer::timeout, this, &NewMediaTracker::save);
}

QCoro::Task<void> NewMediaTracker::load(QString userKey)
{
    if (m_loadStarted)
        co_return;
    // Set before the first suspension, so a second call made during the read returns at once.
    m_loadStarted = true;
    m_userKey = userKey;
    // The tracker may be destroyed while the read is suspended. The guard detects that, and the
    // local `storage` keeps the store alive without it.
    QPointer<NewMediaTracker> self(this);
    const auto storage = m_storage;
    const std::optional<JsonObject> document = co_await storage->read(userKey);
    if (!self)
        co_return;

    m_seen = SeenMediaDocument::parseSeen(document);
    m_defaultTabs = SeenMediaDocument::parseDefaultTabs(document);
    // Tabs loaded while the document was being read count as fully seen.
    m_pendingMarks.forEach([&](const QString &serverId, const TabMediaIds &tabs) {
        // Merged tab by tab: a pending mark replaces the stored set of its own tab and leaves the
        // server's other tabs as they were read.
        TabMediaIds &seen = m_seen.entry(serverId);
        tabs.forEach([&](const ServerMediaTab &tab, const MediaIdSet &ids) { seen.insert(tab, ids); });
        m_dirty = true;
    });
    m_pendingMarks.clear();
    m_loaded = true;
    // Runs after the merge, so that a tab with a pending mark is no longer taken for one met for
    // the first time.
    reconcileWithLatest();
    if (m_dirty)
        scheduleSave();
}

void NewMediaTracker::updateServerMediaIds(const ServerMediaIds &mediaIds)
{
    // Sets are values, so the copy shares nothing that later changes could reach.
    m_latest = mediaIds;
    if (!m_loaded)
        return;
    reconcileWithLatest();
    if (m_dirty)
        scheduleSave();
}

void NewMediaTracker::markTabLoaded(const QString &serverId, ServerMediaTab tab, const QStringList &ids,
                                    const MediaIdSet &ownIds)
{
    const MediaIdSet loaded = MediaIdSet::fromRange(ids);
    if (!m_loaded) {
        // With no seen set to compare against yet, nothing goes into `m_newOnLoad`. A later load
        // of the same tab replaces this mark.
        m_pendingMarks.entry(serverId).insert(tab, loaded);
        updateLatest(serverId, tab, loaded, ownIds);
        return;
    }
    MediaIdSet seen;
    if (const TabMediaIds *tabs = m_seen.find(serverId)) {
        if (const MediaIdSet *set = tabs->find(tab))
            seen = *set;
    }
    // Ids found new by an earlier load stay new while they are still listed. With seen {a},
    // loading [a, b] gives new {b}; loading [b, c] next gives new {b, c}, although b is by then in
    // the seen set.
    MediaIdSet &fresh = m_newOnLoad.entry(serverId).entry(tab);
    for (const QString &id : loaded) {
        if (!seen.contains(id) && !ownIds.contains(id))
            fresh.insert(id);
    }
    fresh.retainIf([&](const QString &id) { return loaded.contains(id); });
    m_seen.entry(serverId).insert(tab, loaded);
    // The latest ids become a subset of the ids just marked as seen, so `newCounts` finds nothing
    // new in this tab until the next server list.
    updateLatest(serverId, tab, loaded, ownIds);
    m_dirty = true;
    scheduleSave();
}

void NewMediaTracker::updateLatest(const QString &serverId, ServerMediaTab tab, const MediaIdSet &loaded,
                                   const MediaIdSet &ownIds)
{
    // The user's own uploads are left out, so they are not counted as new. Before the first server
    // list there is nothing to update.
    if (m_latest)
        m_latest->entry(serverId).insert(tab, minus(loaded, ownIds));
}

void NewMediaTracker::reconcileWithLatest()
{
    // Without a server list, no stored server can be judged gone, so nothing is pruned.
    if (!m_latest)
        return;
    // A server or tab met for the first time starts with everything it holds counted as seen.
    m_latest->forEach([&](const QString &serverId, const TabMediaIds &latestTabs) {
        TabMediaIds &seen = m_seen.entry(serverId);
        for (const ServerMediaTab tab : ServerMediaTab::all()) {
            if (seen.contains(tab))
                continue;
            const MediaIdSet *latest = latestTabs.find(tab);
            // An empty set is stored too. It marks the tab as known, so an item that appears there
            // later counts as 1 new instead of being taken as already seen.
            seen.insert(tab, latest ? *latest : MediaIdSet());
            m_dirty = true;
        }
    });
    // Walks a copy of the keys, because the loop removes entries from the map.
    for (const QString &serverId : QStringList(m_seen.keys())) {
        if (!m_latest->contains(serverId)) {
            m_seen.remove(serverId);
            m_newOnLoad.remove(serverId);
            m_dirty = true;
        }
    }
    for (const QString &serverId : QStringList(m_defaultTabs.keys())) {
        if (!m_latest->contains(serverId)) {
            m_defaultTabs.remove(serverId);
            m_dirty = true;
        }
    }
}

TabCounts NewMediaTracker::newCounts(const QString &serverId) const
{
    TabCounts counts;
    const TabMediaIds *seen = m_seen.find(serverId);
    const TabMediaIds *latest = m_latest ? m_latest->find(serverId) : nullptr;
    // A server missing from either side has no basis for a comparison and gets no counts.
    if (!m_loaded || !seen || !latest)
        return counts;
    for (const ServerMediaTab tab : ServerMediaTab::all()) {
        const MediaIdSet *latestIds = latest->find(tab);
        const MediaIdSet *seenIds = seen->find(tab);
        if (!latestIds)
            continue;
        qint64 count = 0;
        for (const QString &id : *latestIds) {
            if (!seenIds || !seenIds->contains(id))
                ++count;
        }
        if (count > 0)
            counts.insert(tab, count);
    }
    return counts;
}

MediaIdSet NewMediaTracker::newOnLoad(const QString &serverId, ServerMediaTab tab) const
{
    const TabMediaIds *tabs = m_newOnLoad.find(serverId);
    const MediaIdSet *ids = tabs ? tabs->find(tab) : nullptr;
    return ids ? *ids : MediaIdSet();
}

void NewMediaTracker::dismissNew(const QString &serverId, ServerMediaTab tab, const QString &mediaId)
{
    TabMediaIds *tabs = m_newOnLoad.find(serverId);
    if (MediaIdSet *ids = tabs ? tabs->find(tab) : nullptr)
        ids->remove(mediaId);
}

void NewMediaTracker::clearNew() { m_newOnLoad.clear(); }

std::optional<ServerMediaTab> NewMediaTracker::defaultTab(const QString &serverId) const
{
    const ServerMediaTab *tab = m_defaultTabs.find(serverId);
    return tab ? std::optional(*tab) : std::nullopt;
}

void NewMediaTracker::setDefaultTab(const QString &serverId, ServerMediaTab tab)
{
    // Before loading, the call has no effect. For a server without a default, `defaultTab` gives
    // nullopt, which differs from any tab, so a first choice is stored.
    if (!m_loaded || defaultTab(serverId) == tab)
        return;
    m_defaultTabs.insert(serverId, tab);
    m_dirty = true;
    scheduleSave();
}

void NewMediaTracker::scheduleSave() { m_saveTimer.start(); }

void NewMediaTracker::save()
{
    if (!m_userKey || !m_loaded)
        return;
    m_saveTimer.stop();
    // Cleared as the snapshot is taken, so a change made during the write marks the state dirty
    // again.
    m_dirty = false;
    m_pendingWrites.push_back(SeenMediaDocument::build(m_seen, m_defaultTabs));
    // A running loop picks up the new document itself; a second loop could let two writes overlap.
    if (!m_writing)
        drainWrites();
}

QCoro::Task<void> NewMediaTracker::drainWrites()
{
    m_writing = true;
    QPointer<NewMediaTracker> self(this);
    const auto storage = m_storage;
    // Copied, like `storage`, so that the loop's locals do not depend on the tracker across a
    // suspension.
    const QString key = *m_userKey;
    while (!m_pendingWrites.empty()) {
        nlohmann::ordered_json document = std::move(m_pendingWrites.front());
        // Removed before the write suspends, as `save` may append to the queue meanwhile.
        m_pendingWrites.pop_front();
        co_await storage->write(key, std::move(document));
        if (!self)
            co_return;
    }
    m_writing = false;
    emit writesIdle();
}

QCoro::Task<void> NewMediaTracker::flush()
{
    // Stopped first, so the pending timeout does not save the same state again.
    m_saveTimer.stop();
    if (m_dirty)
        save();
    QPointer<NewMediaTracker> self(this);
    // Checked again after each signal, because another save may have started a new loop by the
    // time this coroutine resumes.
    while (self && m_writing)
        co_await qCoro(this, &NewMediaTracker::writesIdle);
}
