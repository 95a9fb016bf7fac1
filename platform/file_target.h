#pragma once
// What a path names, before the program reads or replaces it. A profile file
// is read from and written to a path the user chose: reading a FIFO would
// wait forever for a writer, and replacing a device node, a FIFO or a
// symbolic link by renaming a new file over it would destroy that entry
// (for root, `/dev/null` itself). Only regular files (and, for writing, a
// name that does not exist yet) are used.

#include <filesystem>
#include <string>

namespace tavrinex::platform {

enum class PathKind {
    Missing,
    Regular,
    SymbolicLink,
    Directory,
    Fifo,
    CharacterDevice,
    BlockDevice,
    Socket,
    Other,
};

// "a FIFO", "a symbolic link", …: what the path is, for messages.
const char* pathKindText(PathKind kind);

enum class FileProblem {
    None,
    Missing,     // nothing by that name (or a folder on the way is missing)
    NotRegular,  // something other than a regular file; see `kind`
    NoNewFile,   // its folder takes no new file, so it cannot be replaced; see `error`
    System,      // the system refused; see `error`
};

struct [[nodiscard]] FileCheck {
    FileProblem problem = FileProblem::None;
    PathKind kind = PathKind::Missing;
    int error = 0;  // errno for FileProblem::System

    bool ok() const { return problem == FileProblem::None; }
};

// The entry itself (a symbolic link is not followed).
PathKind pathKindOf(const std::filesystem::path& path, int* error = nullptr);

// Whether `file` may be read as a profile file: it is opened without
// blocking (a FIFO cannot hold the program) and must turn out to be a regular
// file. A symbolic link to a regular file is read through.
FileCheck checkReadableFile(const std::filesystem::path& file);

// Whether `file` may be replaced by a new file: a name that does not exist
// yet in an existing folder, or a regular file, in a folder that lets a new
// file be made (the new content is written beside it and renamed over it).
// Symbolic links, FIFOs, devices, sockets and folders are refused.
FileCheck checkReplaceableFile(const std::filesystem::path& file);

// One line for the user: "FILE does not exist", "FILE is a FIFO, not a
// regular file", "cannot read FILE: Permission denied" (`writing` chooses
// "cannot write"). A long name is cut (see cutForMessage).
std::string describeFileProblem(const FileCheck& check, const std::filesystem::path& file,
                                bool writing);

}  // namespace tavrinex::platform
