/*
 * Hands a whole-file write to the platform's atomic replace, asking for missing folders, and turns
 * its zero on success into true.
 */
#include "hidserv/virtual_atomic_write.h"

#include "platform/atomic_write.h"

namespace tavrinex::hidserv {

bool writeFileAtomic(const std::filesystem::path& file, std::span<const std::uint8_t> bytes,
                     mode_t mode) {
    return platform::replaceFileAtomically(
               file, {reinterpret_cast<const char*>(bytes.data()), bytes.size()},
               {.mode = mode, .createFolders = true}) == 0;
}

}  // namespace tavrinex::hidserv
