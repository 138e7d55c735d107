/*
 * Passes bytes through Windows data protection in either direction. The input is wrapped as a blob
 * without being copied, the system call allocates its own output, and both directions hand that
 * output to one routine that copies, wipes and frees it. A refused call throws before there is any
 * output to take.
 */
#include "platform/windows/dpapi.h"

#include "platform/windows/win32_error.h"

#include <windows.h>
#include <dpapi.h>

#include <limits>

namespace platform::windows {

namespace {

DATA_BLOB blobOf(std::span<const std::byte> bytes)
{
    // The blob's length is a 32-bit field, so a longer input is refused instead of cut: 4294967296
    // bytes would become a length of 0.
    if (bytes.size() > std::numeric_limits<DWORD>::max())
        throw Win32Error("DATA_BLOB", ERROR_INVALID_PARAMETER);
    // DPAPI takes a non-const pointer but only reads the input; an empty input still gets one.
    static BYTE empty = 0;
    if (bytes.empty())
        return DATA_BLOB{0, &empty};
    return DATA_BLOB{DWORD(bytes.size()),
                     reinterpret_cast<BYTE *>(const_cast<std::byte *>(bytes.data()))};
}

void localFree(void *data)
{
    LocalFree(data);
}

std::vector<std::byte> take(DATA_BLOB &blob)
{
    return detail::takeSystemBuffer(reinterpret_cast<std::byte *>(blob.pbData), blob.cbData,
                                    localFree);
}

} // namespace

std::vector<std::byte> detail::takeSystemBuffer(std::byte *data, std::size_t size,
                                                void (*release)(void *))
{
    std::vector<std::byte> bytes(data, data + size);
    // Wiped after the copy and before the release, while the memory is still ours.
    // SecureZeroMemory is used because a compiler may drop a plain memset whose result nobody
    // reads.
    SecureZeroMemory(data, size);
    release(data);
    return bytes;
}

std::vector<std::byte> sealForCurrentUser(std::span<const std::byte> plain)
{
    DATA_BLOB in = blobOf(plain);
    DATA_BLOB out{};
    if (!CryptProtectData(&in, nullptr, nullptr, nullptr, nullptr, CRYPTPROTECT_UI_FORBIDDEN, &out))
        throwLastError("CryptProtectData");
    return take(out);
}

std::vector<std::byte> openForCurrentUser(std::span<const std::byte> sealed)
{
    DATA_BLOB in = blobOf(sealed);
    DATA_BLOB out{};
    if (!CryptUnprotectData(&in, nullptr, nullptr, nullptr, nullptr, CRYPTPROTECT_UI_FORBIDDEN,
                            &out))
        throwLastError("CryptUnprotectData");
    return take(out);
}

} // namespace platform::windows
