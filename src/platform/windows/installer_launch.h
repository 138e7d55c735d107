#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace platform::windows {

// One argument written so that the C runtime's command-line splitting gives it back unchanged.
std::wstring quoteArgument(std::wstring_view argument);

// Starts program through the shell, without waiting for it, so an installer that asks for
// elevation gets its prompt. The program path is passed quoted and every argument quoted as
// needed, so spaces or quotes in either cannot change what runs or what it is given. Throws
// Win32Error, also for a path that holds a double quote (no Windows file name can).
void startDetached(const std::filesystem::path &program, const std::vector<std::wstring> &arguments);

} // namespace platform::windows
