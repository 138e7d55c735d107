#pragma once

#include <filesystem>

namespace platform::windows {

// The current user's roaming application-data folder. Throws Win32Error.
std::filesystem::path roamingAppDataFolder();

} // namespace platform::windows
