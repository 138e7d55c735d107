#pragma once

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>

#include <atomic>
#include <memory>

struct mpv_handle;

// One libmpv handle, shared by the player that drives it and the renderer that draws it: the
// renderer frees its render context before it lets go, so the handle always outlives it.
// The handle is destroyed on the UI thread, whichever side lets go last: on its next turn of
// the event loop, or at the latest when the application object goes.
class MpvInstance
{
public:
    using Options = QList<QPair<QByteArray, QByteArray>>;

    // Creates and initialises a handle with these options set before initialisation; on
    // failure returns null and says why in error.
    static std::shared_ptr<MpvInstance> create(const Options &options, QString *error);

    ~MpvInstance();
    MpvInstance(const MpvInstance &) = delete;
    MpvInstance &operator=(const MpvInstance &) = delete;

    mpv_handle *handle() const { return m_handle; }

    // The render contexts made on this core and not yet freed (any thread). A core draws
    // through one at most: a second is refused, so a view that moves (full screen and back)
    // must keep its one video item.
    bool claimRenderContext()
    {
        int none = 0;
        return m_renderContexts.compare_exchange_strong(none, 1);
    }
    void releaseRenderContext() { m_renderContexts.fetch_sub(1); }
    int renderContexts() const { return m_renderContexts.load(); }

    // Destroys the handles let go of on other threads so far; runs on the UI thread.
    static void destroyReleased();

private:
    explicit MpvInstance(mpv_handle *handle) : m_handle(handle) {}

    mpv_handle *m_handle;
    std::atomic_int m_renderContexts{0};
};
