#include "platform/windows/display_request.h"

#include "platform/windows/win32_error.h"

#include <windows.h>

namespace platform::windows {

namespace {

// The call answers the previous state, which may be none at all; only a last error tells a
// failure from that.
void setState(EXECUTION_STATE state)
{
    SetLastError(ERROR_SUCCESS);
    if (SetThreadExecutionState(state) == 0 && GetLastError() != ERROR_SUCCESS)
        throwLastError("SetThreadExecutionState");
}

} // namespace

void DisplayRequest::set()
{
    const DWORD thread = GetCurrentThreadId();
    if (m_thread == thread)
        return;
    if (m_thread != 0)
        throw Win32Error("SetThreadExecutionState", ERROR_INVALID_THREAD_ID);
    setState(ES_CONTINUOUS | ES_DISPLAY_REQUIRED | ES_SYSTEM_REQUIRED);
    m_thread = thread;
}

void DisplayRequest::clear()
{
    if (m_thread == 0)
        return;
    if (m_thread != GetCurrentThreadId())
        throw Win32Error("SetThreadExecutionState", ERROR_INVALID_THREAD_ID);
    setState(ES_CONTINUOUS);
    m_thread = 0;
}

} // namespace platform::windows
