/*
 * Checks that roamingAppDataFolder returns an absolute path to an existing directory, the same one
 * that the APPDATA environment variable names, however each is spelled.
 */
#include "check.h"

#include "platform/windows/known_folders.h"

#include <windows.h>

TEST_CASE(roaming_app_data_is_the_users_existing_folder)
{
    const std::filesystem::path folder = platform::windows::roamingAppDataFolder();
    REQUIRE(folder.is_absolute());
    REQUIRE(std::filesystem::is_directory(folder));
    wchar_t fromEnvironment[MAX_PATH] = {};
    REQUIRE(GetEnvironmentVariableW(L"APPDATA", fromEnvironment, MAX_PATH) > 0);
    REQUIRE(std::filesystem::equivalent(folder, fromEnvironment));
}
