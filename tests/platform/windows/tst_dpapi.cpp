/*
 * Tests sealing bytes for the current Windows user and opening them again. Patterned data goes
 * through sealForCurrentUser and openForCurrentUser, first untouched and then with single bits
 * flipped. A last case hands takeSystemBuffer its own release function to see what the buffer
 * holds at the moment it is freed.
 */
#include "check.h"

#include "platform/windows/dpapi.h"
#include "platform/windows/win32_error.h"

#include <windows.h>

#include <algorithm>
#include <cstring>

using namespace platform::windows;

namespace {

// Gives 7, 38, 69 and so on, repeating after 256 bytes, so shifted or lost bytes show up in a
// comparison.
std::vector<std::byte> patterned(std::size_t size)
{
    std::vector<std::byte> bytes(size);
    for (std::size_t i = 0; i < size; ++i)
        bytes[i] = std::byte((i * 31 + 7) & 0xff);
    return bytes;
}

} // namespace

TEST_CASE(dpapi_round_trip_gives_the_bytes_back)
{
    for (const std::size_t size : {std::size_t(0), std::size_t(1), std::size_t(1) << 20}) {
        check::Context row("size " + std::to_string(size));
        const std::vector<std::byte> plain = patterned(size);
        const std::vector<std::byte> sealed = sealForCurrentUser(plain);
        REQUIRE(sealed.size() > plain.size());
        // The search is skipped below 16 bytes: an empty plain text is found at once in any blob,
        // and a single byte can turn up by chance.
        REQUIRE(std::search(sealed.begin(), sealed.end(), plain.begin(), plain.end()) == sealed.end()
                || plain.size() < 16);
        REQUIRE(openForCurrentUser(sealed) == plain);
    }
}

TEST_CASE(dpapi_refuses_a_changed_or_foreign_blob)
{
    const std::vector<std::byte> sealed = sealForCurrentUser(patterned(64));
    for (const std::size_t at : {std::size_t(0), sealed.size() / 2, sealed.size() - 1}) {
        check::Context row("byte " + std::to_string(at) + " of " + std::to_string(sealed.size()));
        std::vector<std::byte> changed = sealed;
        changed[at] ^= std::byte{0x01};
        // The one-byte marker shows that a failed open assigns nothing.
        std::vector<std::byte> opened{std::byte{'x'}};
        REQUIRE_THROWS(opened = openForCurrentUser(changed), Win32Error, REQUIRE(error.code() != 0););
        REQUIRE(opened.size() == 1);
    }
    const std::vector<std::byte> notABlob = patterned(3);
    REQUIRE_THROWS(openForCurrentUser(notABlob), Win32Error, REQUIRE(error.code() != 0););
}

namespace {
constexpr std::size_t kBufferSize = 256;
// The release function receives only the pointer, so it reports through this global.
bool g_wipedBeforeRelease = false;

void recordWipeAndFree(void *data)
{
    const auto *bytes = static_cast<const unsigned char *>(data);
    // Has to look before LocalFree, since the memory may not be read afterwards. The pattern is
    // not all zero, so zeros here come from wiping.
    g_wipedBeforeRelease = std::all_of(bytes, bytes + kBufferSize, [](unsigned char b) { return b == 0; });
    LocalFree(data);
}
} // namespace

TEST_CASE(dpapi_output_is_wiped_before_it_is_freed)
{
    constexpr std::size_t size = kBufferSize;
    auto *buffer = static_cast<std::byte *>(LocalAlloc(LMEM_FIXED, size));
    REQUIRE(buffer != nullptr);
    const std::vector<std::byte> secret = patterned(size);
    std::memcpy(buffer, secret.data(), size);
    g_wipedBeforeRelease = false;
    const std::vector<std::byte> copy = detail::takeSystemBuffer(buffer, size, recordWipeAndFree);
    REQUIRE(copy == secret);
    REQUIRE(g_wipedBeforeRelease);
}
