#pragma once

#include <stdexcept>
#include <string>
#include <string_view>

namespace platform::windows {

// A failed Windows call: the call's name and the Win32 error code it left (GetLastError, or the
// code inside a failed HRESULT).
class Win32Error : public std::runtime_error
{
public:
    Win32Error(std::string_view operation, unsigned long code);

    unsigned long code() const noexcept { return m_code; }

private:
    unsigned long m_code;
};

// Throws the calling thread's last error for the named call.
[[noreturn]] void throwLastError(std::string_view operation);

} // namespace platform::windows
