#pragma once

#include <cstddef>
#include <filesystem>
#include <span>

namespace platform::windows {

// Replaces target as a whole: the bytes go to target + ".tmp", are flushed to disk, and that file
// is moved over target with write-through, so a crash leaves the old or the new content. The
// folder must exist. Throws Win32Error; when the move fails (the target is held open without
// delete sharing, say) the target keeps its old content and the ".tmp" file holds the new.
void replaceFile(const std::filesystem::path &target, std::span<const std::byte> bytes);

} // namespace platform::windows
