/*
 * Replaces a file's content by writing the bytes to a neighbour with ".tmp" added to its name and
 * then moving that over the target. The target is not touched until the new content is written,
 * flushed and closed, so a failed write leaves the old content in place.
 */
#include "platform/windows/atomic_replace.h"

#include "platform/windows/win32_error.h"

#include <windows.h>

#include <algorithm>
#include <utility>

namespace platform::windows {

namespace {

// Owns one handle and closes it once; a copy would close it a second time.
class FileHandle
{
public:
    explicit FileHandle(HANDLE handle) : m_handle(handle) {}
    FileHandle(const FileHandle &) = delete;
    FileHandle &operator=(const FileHandle &) = delete;
    ~FileHandle() { close(); }

    HANDLE get() const { return m_handle; }
    bool valid() const { return m_handle != INVALID_HANDLE_VALUE; }
    bool close()
    {
        if (!valid())
            return true;
        return CloseHandle(std::exchange(m_handle, INVALID_HANDLE_VALUE));
    }

private:
    HANDLE m_handle;
};

void writeWhole(const std::filesystem::path &path, std::span<const std::byte> bytes)
{
    FileHandle file(CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file.valid())
        throwLastError("CreateFileW");
    while (!bytes.empty()) {
        // WriteFile takes a 32-bit count, so larger content goes out in pieces of at most 1 GiB.
        const DWORD chunk = DWORD(std::min<std::size_t>(bytes.size(), 1u << 30));
        DWORD written = 0;
        if (!WriteFile(file.get(), bytes.data(), chunk, &written, nullptr))
            throwLastError("WriteFile");
        bytes = bytes.subspan(written);
    }
    if (!FlushFileBuffers(file.get()))
        throwLastError("FlushFileBuffers");
    // Closing here reports a failure that the destructor would ignore.
    if (!file.close())
        throwLastError("CloseHandle");
}

} // namespace

void replaceFile(const std::filesystem::path &target, std::span<const std::byte> bytes)
{
    std::filesystem::path tmp = target;
    tmp += L".tmp";
    // Unwinding closes the file before the handler runs; opened without sharing, it could not be
    // deleted while still open.
    try {
        writeWhole(tmp, bytes);
    } catch (const Win32Error &) {
        // A half-written temporary file is of no use to anyone.
        DeleteFileW(tmp.c_str());
        throw;
    }
    if (!MoveFileExW(tmp.c_str(), target.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
        throwLastError("MoveFileExW");
}

} // namespace platform::windows
