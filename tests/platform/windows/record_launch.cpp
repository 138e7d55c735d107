// Stands in for a downloaded installer: writes the path it runs from and the arguments it was
// given, one a line in UTF-16, to the file that CORVALEN_LAUNCH_RECORD names. A window program,
// so that starting it opens no console.

#include "platform/windows/atomic_replace.h"

#include <windows.h>
#include <shellapi.h>

#include <string>

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int)
{
    wchar_t record[MAX_PATH] = {};
    if (GetEnvironmentVariableW(L"CORVALEN_LAUNCH_RECORD", record, MAX_PATH) == 0)
        return 2;
    std::wstring lines;
    wchar_t self[MAX_PATH] = {};
    GetModuleFileNameW(nullptr, self, MAX_PATH);
    lines += self;
    lines += L'\n';
    int count = 0;
    wchar_t **arguments = CommandLineToArgvW(GetCommandLineW(), &count);
    for (int i = 1; i < count; ++i) {
        lines += arguments[i];
        lines += L'\n';
    }
    LocalFree(arguments);
    // Written whole and moved into place, so the test never reads half of it.
    platform::windows::replaceFile(record, std::as_bytes(std::span(lines.data(), lines.size())));
    return 0;
}
