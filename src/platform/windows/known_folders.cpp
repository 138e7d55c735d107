/*
 * Asks the shell for the folder, copies the path out of the system's buffer, frees the buffer and
 * only then reports a failed result.
 */
#include "platform/windows/known_folders.h"

#include "platform/windows/win32_error.h"

#include <windows.h>
#include <knownfolders.h>
#include <objbase.h>
#include <shlobj.h>

namespace platform::windows {

std::filesystem::path roamingAppDataFolder()
{
    PWSTR raw = nullptr;
    const HRESULT result = SHGetKnownFolderPath(FOLDERID_RoamingAppData, KF_FLAG_DEFAULT, nullptr, &raw);
    // The buffer is freed whether or not the call succeeded.
    std::filesystem::path folder = SUCCEEDED(result) ? std::filesystem::path(raw) : std::filesystem::path();
    CoTaskMemFree(raw);
    // A Win32 error wrapped in an HRESULT is reported as its plain code, so 0x80070005 becomes 5;
    // other failures keep the whole value.
    if (FAILED(result))
        throw Win32Error("SHGetKnownFolderPath",
                         HRESULT_FACILITY(result) == FACILITY_WIN32 ? HRESULT_CODE(result)
                                                                    : static_cast<unsigned long>(result));
    return folder;
}

} // namespace platform::windows
