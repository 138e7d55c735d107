#include "platform/windows/display_request.h"

#include "platform/windows/win32_error.h"

#include <windows.h>

namespace platform::windows {

void DisplayRequest::set()
{
    const DWORD thread = GetCurrentThreadId();
    if (m_thread == thread)
        return;
    if (m_thread != 0)
        throw Win32Error("SetThreadExecutionState", ERROR_INVALID_THREAD_ID);
    if (!SetThreadExecutionState(ES_CONTINUOUS | ES_DISPLAY_REQUIRED | ES_SYSTEM_REQUIRED))
        throwLastError("SetThreadExecutionState");
    m_thread = thread;
}

void DisplayRequest::clear()
{
    if (m_thread == 0)
        return;
    if (m_thread != GetCurrentThreadId())
        throw Win32Error("SetThreadExecutionState", ERROR_INVALID_THREAD_ID);
    if (!SetThreadExecutionState(ES_CONTINUOUS))
        throwLastError("SetThreadExecutionState");
    m_thread = 0;
}

} // namespace platform::windows
