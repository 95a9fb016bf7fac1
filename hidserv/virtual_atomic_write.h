#pragma once
// The library's atomic write: the program's own (platform/atomic_write.h),
// compiled into the library, with missing folders created.

#include <sys/types.h>

#include <cstdint>
#include <filesystem>
#include <span>

namespace tavrinex::hidserv {

// Creates missing folders (mode 0700) and writes the file with `mode`
// (less the umask), replacing what the old file had.
bool writeFileAtomic(const std::filesystem::path& file, std::span<const std::uint8_t> bytes,
                     mode_t mode = 0600);

}  // namespace tavrinex::hidserv
