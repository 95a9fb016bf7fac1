/*
 * Finds out what a path names and whether it can be read or replaced, before any content is
 * touched, and words the result for a message. Both checks return a FileCheck whose problem, kind
 * and errno describeFileProblem turns into text. The answer holds only for the moment of the
 * check, so the later read or write can still fail and has to be checked itself.
 */
#include "platform/file_target.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "platform/text_format.h"

namespace tavrinex::platform {

namespace {

PathKind kindOfMode(mode_t mode) {
    if (S_ISREG(mode)) {
        return PathKind::Regular;
    }
    if (S_ISLNK(mode)) {
        return PathKind::SymbolicLink;
    }
    if (S_ISDIR(mode)) {
        return PathKind::Directory;
    }
    if (S_ISFIFO(mode)) {
        return PathKind::Fifo;
    }
    if (S_ISCHR(mode)) {
        return PathKind::CharacterDevice;
    }
    if (S_ISBLK(mode)) {
        return PathKind::BlockDevice;
    }
    if (S_ISSOCK(mode)) {
        return PathKind::Socket;
    }
    return PathKind::Other;
}

// ENOTDIR counts as missing too: a part of the path that should be a folder is something else, so
// nothing can exist below it. The kind is Missing in both results because none was found out.
FileCheck failure(int error) {
    if (error == ENOENT || error == ENOTDIR) {
        return {FileProblem::Missing, PathKind::Missing, error};
    }
    return {FileProblem::System, PathKind::Missing, error};
}

}  // namespace

const char* pathKindText(PathKind kind) {
    switch (kind) {
        case PathKind::Missing:
            return "missing";
        case PathKind::Regular:
            return "a regular file";
        case PathKind::SymbolicLink:
            return "a symbolic link";
        case PathKind::Directory:
            return "a folder";
        case PathKind::Fifo:
            return "a FIFO";
        case PathKind::CharacterDevice:
            return "a character device";
        case PathKind::BlockDevice:
            return "a block device";
        case PathKind::Socket:
            return "a socket";
        case PathKind::Other:
            break;
    }
    // Reached for Other and for a value outside the enum.
    return "not a regular file";
}

// Uses lstat, so a symbolic link is reported as a link, even a dangling one, and not as what it
// points to. Missing is returned for every failure; only the errno tells a free name (ENOENT) from
// a path that could not be examined. The errno is written on failure only.
PathKind pathKindOf(const std::filesystem::path& path, int* error) {
    struct stat info {};
    if (::lstat(path.c_str(), &info) != 0) {
        if (error != nullptr) {
            *error = errno;
        }
        return PathKind::Missing;
    }
    return kindOfMode(info.st_mode);
}

FileCheck checkReadableFile(const std::filesystem::path& file) {
    // O_NONBLOCK keeps the open from waiting for a writer when the name is a FIFO. Links are
    // followed here, so a link to a regular file passes, while checkReplaceableFile refuses it.
    const int fd = ::open(file.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) {
        return failure(errno);
    }
    struct stat info {};
    const bool known = ::fstat(fd, &info) == 0;
    // Saved before the close, which may change errno.
    const int error = errno;
    ::close(fd);
    if (!known) {
        return failure(error);
    }
    const PathKind kind = kindOfMode(info.st_mode);
    if (kind != PathKind::Regular) {
        return {FileProblem::NotRegular, kind, 0};
    }
    return {FileProblem::None, kind, 0};
}

FileCheck checkReplaceableFile(const std::filesystem::path& file) {
    int error = 0;
    const PathKind kind = pathKindOf(file, &error);
    // ENOENT is let through because a new file may take a free name. It also comes back when the
    // folder itself is missing; the stat of the folder below catches that case.
    if (kind == PathKind::Missing && error != ENOENT) {
        // A folder on the way that cannot be searched is the system's refusal.
        return failure(error);
    }
    if (kind != PathKind::Missing && kind != PathKind::Regular) {
        return {FileProblem::NotRegular, kind, 0};
    }
    // A bare file name has an empty parent, which stands for the current folder.
    const std::filesystem::path folder =
        file.parent_path().empty() ? std::filesystem::path(".") : file.parent_path();
    struct stat info {};
    if (::stat(folder.c_str(), &info) != 0) {
        return failure(errno);
    }
    if (!S_ISDIR(info.st_mode)) {
        return failure(ENOTDIR);
    }
    // The new content is written beside the file first.
    if (::access(folder.c_str(), W_OK | X_OK) != 0) {
        // The kind stays Regular or Missing, so the message can say "cannot replace" for an
        // existing file and "cannot write" for a new one.
        return {FileProblem::NoNewFile, kind, errno};
    }
    return {FileProblem::None, kind, 0};
}

std::string describeFileProblem(const FileCheck& check, const std::filesystem::path& file,
                                bool writing) {
    const std::string name = cutForMessage(file.string());
    switch (check.problem) {
        case FileProblem::None:
            return name;
        case FileProblem::Missing:
            // When writing, a missing file is no problem in itself, so Missing can only mean the
            // folder.
            if (writing) {
                return "cannot write " + name + ": its folder does not exist";
            }
            return name + " does not exist";
        case FileProblem::NotRegular:
            return name + " is " + pathKindText(check.kind) + ", not a regular file";
        case FileProblem::NoNewFile:
            return std::string(check.kind == PathKind::Regular ? "cannot replace "
                                                               : "cannot write ") +
                   name + ": its folder does not let a new file be made (" +
                   std::strerror(check.error) + ")";
        case FileProblem::System:
            break;
    }
    return std::string(writing ? "cannot write " : "cannot read ") + name + ": " +
           std::strerror(check.error);
}

}  // namespace tavrinex::platform
