#pragma once
// The one atomic write of the project (the program and the HID service
// library alike): the bytes go to a temporary file in the same folder
// (named as in temporary_name.h), which is flushed to disk and renamed over
// the old file, so a crash or a full disk leaves the old file whole.

#include <sys/types.h>

#include <filesystem>
#include <optional>
#include <string_view>

namespace tavrinex::platform {

struct AtomicWriteOptions {
    // Empty: a file that existed keeps its permission bits, a new one gets
    // 0666 less the umask. Set: the file gets these bits (less the umask)
    // whatever it had.
    std::optional<mode_t> mode;
    // Creates missing folders (mode 0700) first.
    bool createFolders = false;
};

// 0 when the file was replaced; otherwise the errno of the step that failed
// (the old file is then unchanged and no temporary file is left behind).
int replaceFileAtomically(const std::filesystem::path& file, std::string_view bytes,
                          const AtomicWriteOptions& options = {});

}  // namespace tavrinex::platform
