#pragma once
// Replaces a file whole: the bytes go to a temporary file in the same
// folder, which is flushed to disk and renamed over the old file, so a
// crash or a full disk leaves either the old or the new file, never half.

#include <sys/types.h>

#include <cstdint>
#include <filesystem>
#include <span>

namespace tavrinex::hidserv {

// Creates missing folders (mode 0700) and writes the file with `mode`.
bool writeFileAtomic(const std::filesystem::path& file, std::span<const std::uint8_t> bytes,
                     mode_t mode = 0600);

}  // namespace tavrinex::hidserv
