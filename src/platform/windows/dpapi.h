#pragma once

#include <cstddef>
#include <span>
#include <vector>

namespace platform::windows {

// Windows data protection bound to the current user, never showing a prompt. Both throw
// Win32Error: sealing when the system refuses, opening when the blob is not one this user sealed
// or was changed since.
std::vector<std::byte> sealForCurrentUser(std::span<const std::byte> plain);
std::vector<std::byte> openForCurrentUser(std::span<const std::byte> sealed);

namespace detail {
// Copies a buffer that the system handed out, wipes it and passes it to release, which frees it.
// The buffer may hold the plain text, so no copy of it outlives this call but the returned one.
std::vector<std::byte> takeSystemBuffer(std::byte *data, std::size_t size, void (*release)(void *));
} // namespace detail

} // namespace platform::windows
