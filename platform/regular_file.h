#pragma once
// Opening a file for reading only when it is a regular file. A FIFO named
// where a file is expected would hold open() until something writes to it
// (the program would hang, deaf to SIGTERM); a device or a folder is no
// file of ours either.

#include <filesystem>

namespace tavrinex::platform {

// A descriptor open for reading on `file` (blocking reads, close-on-exec),
// or -1 with errno set: EINVAL when `file` is something other than a
// regular file. Never waits.
int openRegularFile(const std::filesystem::path& file);

}  // namespace tavrinex::platform
