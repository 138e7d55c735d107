/*
 * Turns an error code into an exception reading like "CryptProtectData failed (error 5)";
 * throwLastError() must directly follow the failed call, before another call overwrites the code.
 */
#include "platform/windows/win32_error.h"

#include <windows.h>

namespace platform::windows {

Win32Error::Win32Error(std::string_view operation, unsigned long code)
    : std::runtime_error(std::string(operation) + " failed (error " + std::to_string(code) + ")")
    , m_code(code)
{
}

void throwLastError(std::string_view operation)
{
    throw Win32Error(operation, GetLastError());
}

} // namespace platform::windows
