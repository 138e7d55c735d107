/*
 * Checks that a DisplayRequest keeps display and system awake for the thread that set it, and that
 * a clear from another thread is refused without changing anything.
 */
#include "check.h"

#include "platform/windows/display_request.h"
#include "platform/windows/win32_error.h"

#include <windows.h>

using platform::windows::DisplayRequest;
using platform::windows::Win32Error;

namespace {

constexpr EXECUTION_STATE kAwake = ES_CONTINUOUS | ES_DISPLAY_REQUIRED | ES_SYSTEM_REQUIRED;

// The calling thread's state, read by setting the same state again.
EXECUTION_STATE awakeStateNow(bool expectAwake)
{
    // SetThreadExecutionState returns the previous state, so reading it means setting one. Passing
    // the expected state leaves it unchanged when the expectation holds.
    const EXECUTION_STATE state = SetThreadExecutionState(expectAwake ? kAwake : ES_CONTINUOUS);
    return state & kAwake;
}

struct ClearAttempt
{
    DisplayRequest *request;
    unsigned long code = 0;
};

DWORD WINAPI clearOnOtherThread(void *parameter)
{
    auto *attempt = static_cast<ClearAttempt *>(parameter);
    // An exception must not escape a thread procedure, so the code travels back in the
    // ClearAttempt.
    try {
        attempt->request->clear();
    } catch (const Win32Error &error) {
        attempt->code = error.code();
    }
    return 0;
}

} // namespace

TEST_CASE(display_request_is_set_and_cleared_on_its_thread)
{
    DisplayRequest request;
    request.set();
    request.set();
    REQUIRE(request.isSet());
    REQUIRE_EQ(awakeStateNow(true), kAwake);

    ClearAttempt attempt{&request};
    HANDLE thread = CreateThread(nullptr, 0, clearOnOtherThread, &attempt, 0, nullptr);
    REQUIRE(thread != nullptr);
    // The attempt lives on this stack and its code is read below, so the thread must have ended
    // first.
    WaitForSingleObject(thread, INFINITE);
    CloseHandle(thread);
    REQUIRE_EQ(attempt.code, ERROR_INVALID_THREAD_ID);
    REQUIRE(request.isSet());
    REQUIRE_EQ(awakeStateNow(true), kAwake);

    request.clear();
    REQUIRE(!request.isSet());
    REQUIRE_EQ(awakeStateNow(false), EXECUTION_STATE(ES_CONTINUOUS));
    request.clear();
    REQUIRE(!request.isSet());
}
