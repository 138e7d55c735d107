#pragma once

#include <QObject>
#include <QStringList>
#include <QCoroTask>
#include <chrono>
#include <deque>
#include <memory>
#include <optional>

#include "features/dashboard/services/seen_media/file_seen_media_storage.h"
#include "features/dashboard/utils/new_media/seen_media_document.h"
#include "shared/utils/clock_timer.h"

using TabCounts = OrderedMap<ServerMediaTab, qint64>;

// The signed-in user's memory of which media of each server and tab they have seen, which
// items were new at a tab's last load, and which tab each server opens on. Saved per user
// through the seen-media store 500 ms after the last change; writes reach the file one after
// another in the order they were made.
class NewMediaTracker : public QObject
{
    Q_OBJECT
public:
    static constexpr std::chrono::milliseconds saveDelay{500};

    explicit NewMediaTracker(std::shared_ptr<const FileSeenMediaStorage> storage, QObject *parent = nullptr);

    // Reads the user's document and merges what was recorded before it arrived. Runs once.
    QCoro::Task<void> load(QString userKey);
    bool isLoaded() const { return m_loaded; }

    // The newest media ids per server and tab, from a server list.
    void updateServerMediaIds(const ServerMediaIds &mediaIds);
    // A load of one tab: its ids in list order and, among them, the user's own.
    void markTabLoaded(const QString &serverId, ServerMediaTab tab, const QStringList &ids, const MediaIdSet &ownIds);

    // Unseen items per tab; only tabs with a count above 0.
    TabCounts newCounts(const QString &serverId) const;
    // The ids to mark "New" in the tab.
    MediaIdSet newOnLoad(const QString &serverId, ServerMediaTab tab) const;
    void dismissNew(const QString &serverId, ServerMediaTab tab, const QString &mediaId);
    void clearNew();

    std::optional<ServerMediaTab> defaultTab(const QString &serverId) const;
    void setDefaultTab(const QString &serverId, ServerMediaTab tab);

    // Saves now when anything is unsaved and completes once every queued write has finished.
    QCoro::Task<void> flush();

signals:
    void writesIdle();

private:
    void updateLatest(const QString &serverId, ServerMediaTab tab, const MediaIdSet &loaded, const MediaIdSet &ownIds);
    void reconcileWithLatest();
    void scheduleSave();
    void save();
    QCoro::Task<void> drainWrites();

    std::shared_ptr<const FileSeenMediaStorage> m_storage;
    std::optional<QString> m_userKey;
    bool m_loaded = false;
    bool m_loadStarted = false;
    bool m_dirty = false;
    ClockTimer m_saveTimer;
    std::deque<nlohmann::ordered_json> m_pendingWrites;
    bool m_writing = false;

    ServerMediaIds m_seen;
    DefaultTabs m_defaultTabs;
    std::optional<ServerMediaIds> m_latest;
    ServerMediaIds m_pendingMarks;
    ServerMediaIds m_newOnLoad;
};
