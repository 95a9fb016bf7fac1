#pragma once
// The names of the temporary files that atomic writes create beside their
// target: ".<name>.tmp-<pid>-<random>", hidden, with the writer's process id,
// so that one left by a writer that died can be told from one being written.

#include <sys/types.h>

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace tavrinex::platform {

// A fresh temporary name for `file` written by this process (name only, no folder).
std::string temporaryNameFor(const std::filesystem::path& file);

struct TemporaryName {
    std::string target;  // the file it was meant to replace (name only)
    pid_t writer = 0;    // 0: an older name without the writer's id
};
// The parts of a temporary name of ours; empty for any other name.
std::optional<TemporaryName> parseTemporaryName(std::string_view name);

// True while process `pid` exists (this user's or not).
bool processAlive(pid_t pid);

// Removes from `folder` the temporaries of `file` (".<name>.tmp-<pid>-…",
// regular files only) whose writer no longer exists: what a writer killed
// part-way left beside the file. Names without a writer's id, and those of
// live writers, are left alone.
void removeDeadWritersTemporaries(const std::filesystem::path& folder,
                                  const std::filesystem::path& file);

}  // namespace tavrinex::platform
