#pragma once

#include <QImage>
#include <QSize>

#include <chrono>
#include <memory>
#include <mutex>
#include <vector>

// Memory for the pictures that items paint and hand to the scene graph, kept when a picture is
// freed for the next one of the same size. A large block fresh from the system is a mapping of
// its own, whose pages fault in one at a time as it is first painted: for a thumbnail that took
// longer than painting it. What stays unused for `idleRelease` goes back to the system, so a
// window that shows the same pictures for a while holds none of it.
class CanvasBuffers : public std::enable_shared_from_this<CanvasBuffers>
{
public:
    // What stays kept at most; a freed picture beyond it returns its memory to the system.
    static constexpr qsizetype largestKept = 4 * 1024 * 1024;

    static constexpr std::chrono::milliseconds defaultIdleRelease{5000};

    explicit CanvasBuffers(std::chrono::milliseconds idleRelease = defaultIdleRelease) : m_idleRelease(idleRelease) {}
    ~CanvasBuffers();
    CanvasBuffers(const CanvasBuffers &) = delete;
    CanvasBuffers &operator=(const CanvasBuffers &) = delete;

    // The process's buffers, held by the application's services and looked up on the UI thread.
    // Pictures may be taken and freed on any thread, also after the services are gone.
    static std::shared_ptr<CanvasBuffers> shared();

    // A picture of `pixels` in `format` whose content is undefined.
    QImage take(QSize pixels, QImage::Format format);

    qsizetype keptBytes() const;

private:
    struct Block
    {
        uchar *data;
        qsizetype bytes;
    };
    struct Lease;

    static void release(void *lease);
    void keep(Block block);
    // Runs on the application's thread once kept memory may have been unused for the idle span.
    void scheduleIdleRelease(std::chrono::milliseconds after);
    void releaseIfIdle();

    mutable std::mutex m_mutex;
    // Oldest first, so the longest unused goes first when the limit is reached.
    std::vector<Block> m_kept;
    qsizetype m_keptBytes = 0;
    const std::chrono::milliseconds m_idleRelease;
    std::chrono::steady_clock::time_point m_lastUse;
    bool m_releaseScheduled = false;
};
