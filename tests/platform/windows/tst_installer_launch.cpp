/*
 * Tests how a program path and its arguments survive the trip through a Windows command line.
 * quoteArgument is checked against CommandLineToArgvW, and startDetached launches a copy of a
 * recorder program that writes down what it received. The launch test then polls for that record
 * and compares it line by line. Paths that cannot be run must give a Win32Error with a fixed code.
 */
#include "check.h"
#include "scratch_folder.h"

#include "platform/windows/installer_launch.h"
#include "platform/windows/win32_error.h"

#include <windows.h>
#include <shellapi.h>

#include <optional>

using namespace platform::windows;

namespace {

// The recorder must lie in the same folder as the running test program.
std::filesystem::path recorderProgram()
{
    wchar_t self[MAX_PATH] = {};
    GetModuleFileNameW(nullptr, self, MAX_PATH);
    return std::filesystem::path(self).parent_path() / L"record_launch.exe";
}

// A line counts only once its newline is found, so text after the last newline is dropped. Two
// newlines in a row give an empty line, which is how an empty argument stays visible.
std::vector<std::wstring> splitLines(const std::wstring &text)
{
    std::vector<std::wstring> lines;
    std::size_t start = 0;
    for (std::size_t end; (end = text.find(L'\n', start)) != std::wstring::npos; start = end + 1)
        lines.push_back(text.substr(start, end - start));
    return lines;
}

// The lines the recorder wrote, once its file is there; nothing when it never comes.
std::optional<std::vector<std::wstring>> awaitRecord(const std::filesystem::path &record)
{
    // Gives up after 1200 tries of 50 ms, about a minute.
    for (int waited = 0; waited < 60000; waited += 50) {
        if (std::filesystem::exists(record)) {
            const std::string bytes = readFile(record);
            return splitLines(std::wstring(reinterpret_cast<const wchar_t *>(bytes.data()),
                                           bytes.size() / sizeof(wchar_t)));
        }
        Sleep(50);
    }
    return std::nullopt;
}

} // namespace

TEST_CASE(quoted_arguments_split_back_to_themselves)
{
    struct Row
    {
        const wchar_t *argument;
        const wchar_t *quoted;
    };
    // Backslashes matter only in front of a double quote. In the sixth row the trailing one is
    // doubled so that it does not escape the closing quote; in the seventh, two backslashes before
    // a quote become four, plus a fifth for the quote itself.
    const Row rows[] = {
        {L"/SILENT", L"/SILENT"},
        {L"/RELAUNCH=1", L"/RELAUNCH=1"},
        {L"", L"\"\""},
        {L"with space", L"\"with space\""},
        {L"say \"hi\"", L"\"say \\\"hi\\\"\""},
        {L"C:\\dir with\\", L"\"C:\\dir with\\\\\""},
        {L"a\\\\\"b", L"\"a\\\\\\\\\\\"b\""},
        {L"tab\there", L"\"tab\there\""},
    };
    for (const Row &row : rows) {
        const std::wstring quoted = quoteArgument(row.argument);
        check::Context context(std::string(quoted.begin(), quoted.end()));
        REQUIRE(quoted == row.quoted);
        int count = 0;
        // The leading name takes the program's place, which is parsed by rules of its own, and
        // "next" shows that the quoted argument ends where it should.
        const std::wstring line = L"program.exe " + quoted + L" next";
        wchar_t **split = CommandLineToArgvW(line.c_str(), &count);
        REQUIRE(split != nullptr);
        const bool same = count == 3 && std::wstring(split[1]) == row.argument && std::wstring(split[2]) == L"next";
        // The strings lie inside this one block, so the comparison is finished before it is freed.
        LocalFree(split);
        REQUIRE(same);
    }
}

TEST_CASE(installer_start_runs_exactly_that_path_with_those_arguments)
{
    ScratchFolder folder;
    std::filesystem::create_directory(folder / L"launch test");
    const std::filesystem::path installer = folder / L"launch test" / L"O'Brien's setup 1.2.exe";
    std::filesystem::copy_file(recorderProgram(), installer);
    // What an unquoted path would run instead: the path cut at its first space.
    std::filesystem::copy_file(recorderProgram(), folder / L"launch.exe");
    const std::filesystem::path record = folder / L"record.txt";
    // The started program inherits this environment, which is how it learns where to write.
    REQUIRE(SetEnvironmentVariableW(L"CORVALEN_LAUNCH_RECORD", record.c_str()));

    const std::vector<std::wstring> arguments = {L"/SILENT", L"/SUPPRESSMSGBOXES", L"/NORESTART",
                                                 L"/CLOSEAPPLICATIONS", L"/RELAUNCH=1", L"two words",
                                                 L"say \"hi\"", L"C:\\trailing\\", L""};
    startDetached(installer, arguments);
    const std::optional<std::vector<std::wstring>> lines = awaitRecord(record);
    // Removed before the checks, so a failing one does not leave the variable set for later tests.
    SetEnvironmentVariableW(L"CORVALEN_LAUNCH_RECORD", nullptr);
    REQUIRE(lines.has_value());
    // The first line is the program's own path, the rest are its arguments.
    REQUIRE_EQ(lines->size(), arguments.size() + 1);
    REQUIRE(std::filesystem::equivalent(lines->front(), installer));
    REQUIRE(std::vector<std::wstring>(lines->begin() + 1, lines->end()) == arguments);
}

TEST_CASE(installer_start_reports_a_path_it_cannot_run)
{
    ScratchFolder folder;
    struct Row
    {
        const char *name;
        std::filesystem::path program;
        unsigned long code;
    };
    const Row rows[] = {
        {"missing file", folder / L"not there.exe", ERROR_FILE_NOT_FOUND},
        {"double quote in the path", folder / L"a\" b.exe", ERROR_INVALID_NAME},
    };
    for (const Row &row : rows) {
        check::Context context(row.name);
        REQUIRE_THROWS(startDetached(row.program, {L"/SILENT"}), Win32Error, REQUIRE_EQ(error.code(), row.code););
    }
}
