/*
 * Joins separately quoted arguments into one command line and gives it to the shell together with
 * the quoted program path.
 */
#include "platform/windows/installer_launch.h"

#include "platform/windows/win32_error.h"

#include <windows.h>
#include <shellapi.h>

namespace platform::windows {

std::wstring quoteArgument(std::wstring_view argument)
{
    // An empty argument also needs quotes, or it would vanish from the command line.
    if (!argument.empty() && argument.find_first_of(L" \t\n\v\"") == std::wstring_view::npos)
        return std::wstring(argument);
    std::wstring result = L"\"";
    std::size_t backslashes = 0;
    // Backslashes are held back until the next character shows whether they need doubling: a\"b
    // becomes "a\\\"b", while the one in a\b c stays single.
    for (const wchar_t c : argument) {
        if (c == L'\\') {
            ++backslashes;
            continue;
        }
        // Backslashes count as escapes only before a quote.
        result.append(c == L'"' ? backslashes * 2 + 1 : backslashes, L'\\');
        backslashes = 0;
        result += c;
    }
    result.append(backslashes * 2, L'\\');
    result += L'"';
    return result;
}

void startDetached(const std::filesystem::path &program, const std::vector<std::wstring> &arguments)
{
    const std::wstring &path = program.native();
    // A quote would end the quoted path early, and c_str() would cut it at an embedded null.
    if (path.find(L'"') != std::wstring::npos || path.find(L'\0') != std::wstring::npos)
        throw Win32Error("ShellExecuteExW", ERROR_INVALID_NAME);
    const std::wstring file = L"\"" + path + L"\"";
    std::wstring parameters;
    for (const std::wstring &argument : arguments) {
        if (!parameters.empty())
            parameters += L' ';
        parameters += quoteArgument(argument);
    }
    SHELLEXECUTEINFOW info{};
    info.cbSize = sizeof(info);
    // No error dialog of the shell's own: the caller reports the failure.
    info.fMask = SEE_MASK_NOASYNC | SEE_MASK_FLAG_NO_UI;
    info.lpVerb = L"open";
    info.lpFile = file.c_str();
    info.lpParameters = parameters.c_str();
    info.nShow = SW_SHOWNORMAL;
    if (!ShellExecuteExW(&info))
        throwLastError("ShellExecuteExW");
}

} // namespace platform::windows
