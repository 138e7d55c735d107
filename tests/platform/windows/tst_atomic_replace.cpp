/*
 * Exercises replaceFile, which puts new bytes in a file beside the target, named with ".tmp"
 * added, before they take the target's place. Each case sets up its own ScratchFolder, calls
 * replaceFile and reads the bytes back from disk. A replacement that succeeds must leave no
 * temporary file; one that fails must throw a Win32Error with the Windows code and leave the
 * target as it was.
 */
#include "check.h"
#include "scratch_folder.h"

#include "platform/windows/atomic_replace.h"
#include "platform/windows/win32_error.h"

#include <windows.h>

#include <optional>

using namespace platform::windows;

namespace {

// The span borrows the string's storage, so the string has to outlive the call that reads it. The
// length comes from size(), not from a terminator, and empty text gives an empty span.
std::span<const std::byte> bytesOf(const std::string &text)
{
    return std::as_bytes(std::span(text.data(), text.size()));
}

// Appends to the whole name instead of swapping the extension, so file.json gives file.json.tmp.
// It has to agree with the name replaceFile uses, or the checks for a leftover file would look in
// the wrong place.
std::filesystem::path tmpOf(const std::filesystem::path &target)
{
    std::filesystem::path tmp = target;
    tmp += L".tmp";
    return tmp;
}

} // namespace

TEST_CASE(replace_writes_the_whole_new_content)
{
    struct Row
    {
        const char *name;
        // No value means the target does not exist beforehand, which is a different start from an
        // existing file that is empty.
        std::optional<std::string> old;
        std::string content;
    };
    // The sizes go both ways to catch leftovers: after 100000 old bytes, "short" must read back as
    // exactly 5 bytes, with no old tail behind them.
    const Row rows[] = {
        {"new file", std::nullopt, "{\"a\":1}"},
        {"over a longer file", std::string(100000, 'o'), "short"},
        {"over a shorter file", std::string("old"), std::string(300000, 'n')},
        {"empty content", std::string("old"), ""},
    };
    for (const Row &row : rows) {
        check::Context context(row.name);
        ScratchFolder folder;
        const std::filesystem::path target = folder / L"secure_storage \u96ea.dat";
        if (row.old)
            writeFile(target, *row.old);
        replaceFile(target, bytesOf(row.content));
        REQUIRE(readFile(target) == row.content);
        REQUIRE(!std::filesystem::exists(tmpOf(target)));
    }
}

TEST_CASE(replace_over_a_target_held_open_fails_and_keeps_both_files)
{
    ScratchFolder folder;
    const std::filesystem::path target = folder / L"volume_settings.json";
    writeFile(target, "old");
    // Another reader that did not allow the file to be deleted or renamed under it.
    HANDLE reader = CreateFileW(target.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                FILE_ATTRIBUTE_NORMAL, nullptr);
    REQUIRE(reader != INVALID_HANDLE_VALUE);
    const std::string content = "new";
    // Two codes are accepted, since Windows may report the open handle's refusal as either one.
    REQUIRE_THROWS(replaceFile(target, bytesOf(content)), Win32Error,
                   REQUIRE(error.code() == ERROR_ACCESS_DENIED || error.code() == ERROR_SHARING_VIOLATION););
    // Closed before the second write below, which would otherwise meet the same refusal.
    CloseHandle(reader);
    REQUIRE(readFile(target) == "old");
    REQUIRE(readFile(tmpOf(target)) == "new");

    // Once the reader is gone the next write goes through over the stale temporary file.
    replaceFile(target, bytesOf(std::string("newer")));
    REQUIRE(readFile(target) == "newer");
    REQUIRE(!std::filesystem::exists(tmpOf(target)));
}

TEST_CASE(replace_that_cannot_write_keeps_the_old_file_and_reports_why)
{
    struct Row
    {
        const char *name;
        const wchar_t *target;
        // Puts a folder at the temporary name, so that name cannot be opened as a file for
        // writing.
        bool blockTmp;
        unsigned long code;
    };
    const Row rows[] = {
        {"folder does not exist", L"missing folder\\file.json", false, ERROR_PATH_NOT_FOUND},
        {"temporary name taken by a folder", L"file.json", true, ERROR_ACCESS_DENIED},
    };
    for (const Row &row : rows) {
        check::Context context(row.name);
        ScratchFolder folder;
        const std::filesystem::path target = folder / row.target;
        // The first row leaves the parent folder out on purpose, and writeFile would not create
        // it.
        if (std::filesystem::exists(target.parent_path()))
            writeFile(target, "old");
        if (row.blockTmp)
            std::filesystem::create_directory(tmpOf(target));
        const std::string content = "new";
        REQUIRE_THROWS(replaceFile(target, bytesOf(content)), Win32Error, REQUIRE_EQ(error.code(), row.code););
        if (std::filesystem::exists(target.parent_path()))
            REQUIRE(readFile(target) == "old");
        else
            REQUIRE(!std::filesystem::exists(target.parent_path()));
    }
}
