#pragma once

#include <mpv/client.h>

#include <atomic>
#include <memory>
#include <thread>

// Tells when an engine core has been destroyed, through a weak handle of its own that does not
// keep the core up: destroying a core asks every handle on it to go, and waits for them.
class MpvShutdownWatch
{
public:
    explicit MpvShutdownWatch(mpv_handle *core) : m_state(std::make_shared<State>())
    {
        m_state->handle = mpv_create_weak_client(core, "shutdown-watch");
        // Left to run on its own: it ends when the core goes, whether or not this is still here.
        std::thread([state = m_state] {
            while (mpv_wait_event(state->handle, -1)->event_id != MPV_EVENT_SHUTDOWN) {
            }
            state->shutDown = true;
            mpv_destroy(state->handle);
        }).detach();
    }

    bool hasShutDown() const { return m_state->shutDown; }

private:
    struct State
    {
        mpv_handle *handle = nullptr;
        std::atomic_bool shutDown{false};
    };
    std::shared_ptr<State> m_state;
};
