#pragma once
// Reading whole files, and writing them through a temporary file and a rename.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "platform/file_target.h"

namespace tavrinex::platform {

// Reads a whole regular file. Empty optional when it does not exist, cannot
// be read or is not a regular file (a FIFO or device is never waited on).
std::optional<std::string> readWholeFile(const std::filesystem::path& file);

// Reads a regular file of at most `limit` bytes. The size is looked at
// before anything is read, so a huge file costs no memory; one that grows
// past the limit while it is read is refused as well.
enum class BoundedReadProblem { None, Missing, NotRegular, TooLarge, System };
struct [[nodiscard]] BoundedRead {
    BoundedReadProblem problem = BoundedReadProblem::None;
    std::uint64_t size = 0;  // the file's length, when known
    int error = 0;           // errno for System
    std::string bytes;
    bool ok() const { return problem == BoundedReadProblem::None; }
};
BoundedRead readFileUpTo(const std::filesystem::path& file, std::uint64_t limit);

// Writes `bytes` to a new file in the same folder (named as in
// temporary_name.h), flushes it to disk and
// renames it over `file`, so that a crash or a full disk leaves the old file
// whole. These are the program's own files: the new one is the owner's
// alone (0600), whatever the old one had. Returns false when anything fails
// (the old file is then unchanged and no temporary file is left behind).
bool writeFileAtomically(const std::filesystem::path& file, std::string_view bytes);

// Who may read a file the user named.
enum class FilePrivacy {
    AsTheUmask,  // an existing file keeps its bits; a new one gets 0666 less the umask
    OwnerOnly,   // 0600 (a file in one of the program's own folders)
};

// As writeFileAtomically, for a file the user named: anything but a regular
// file or a new name is refused untouched (checkReplaceableFile), and a
// failed write tells its errno.
FileCheck replaceRegularFile(const std::filesystem::path& file, std::string_view bytes,
                             FilePrivacy privacy = FilePrivacy::AsTheUmask);

// Read-modify-write under an exclusive lock on the file's folder, so that two
// processes that update the same file one after the other both keep their
// changes. `edit` receives the current content (empty optional when the file
// does not exist) and returns the new content, or an empty optional to leave
// the file as it is. Returns false when the edit declined or the write failed.
// A file that exists but cannot be read, or holds more than `limit` bytes, is
// left as it is (false).
bool updateFileLocked(
    const std::filesystem::path& file,
    const std::function<std::optional<std::string>(const std::optional<std::string>&)>& edit,
    std::uint64_t limit = UINT64_MAX);

}  // namespace tavrinex::platform
