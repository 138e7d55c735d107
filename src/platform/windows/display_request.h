#pragma once

namespace platform::windows {

// Keeps the display and the system awake. Windows holds this per thread, so the thread that set
// it is the one that clears it: clearing from another would leave it set.
class DisplayRequest
{
public:
    // Both throw Win32Error; clear() also when called on another thread than set().
    void set();
    void clear();
    bool isSet() const { return m_thread != 0; }

private:
    unsigned long m_thread = 0;
};

} // namespace platform::windows
