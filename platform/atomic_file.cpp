#include "platform/atomic_file.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <utility>

#include "platform/atomic_write.h"
#include "platform/file_descriptor.h"

namespace tavrinex::platform {

namespace {

std::filesystem::path folderOf(const std::filesystem::path& file) {
    std::filesystem::path folder = file.parent_path();
    return folder.empty() ? std::filesystem::path(".") : folder;
}

}  // namespace

std::optional<std::string> readWholeFile(const std::filesystem::path& file) {
    BoundedRead read = readFileUpTo(file, UINT64_MAX);
    if (!read.ok()) {
        return std::nullopt;
    }
    return std::move(read.bytes);
}

BoundedRead readFileUpTo(const std::filesystem::path& file, std::uint64_t limit) {
    BoundedRead result;
    // Opened without blocking, so that a FIFO cannot hold the program, and
    // read only when it turns out to be a regular file.
    FileDescriptor fd(::open(file.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY));
    if (fd.get() < 0) {
        result.error = errno;
        result.problem = errno == ENOENT || errno == ENOTDIR ? BoundedReadProblem::Missing
                                                             : BoundedReadProblem::System;
        return result;
    }
    struct stat info {};
    if (::fstat(fd.get(), &info) != 0) {
        result.error = errno;
        result.problem = BoundedReadProblem::System;
        return result;
    }
    if (!S_ISREG(info.st_mode)) {
        result.problem = BoundedReadProblem::NotRegular;
        return result;
    }
    result.size = static_cast<std::uint64_t>(info.st_size);
    if (result.size > limit) {
        result.problem = BoundedReadProblem::TooLarge;
        return result;
    }
    result.bytes.reserve(static_cast<std::size_t>(result.size));
    char buffer[65536];
    for (;;) {
        ssize_t n = ::read(fd.get(), buffer, sizeof buffer);
        if (n < 0) {
            if (errno == EINTR) {
                continue;
            }
            result.error = errno;
            result.problem = BoundedReadProblem::System;
            result.bytes.clear();
            return result;
        }
        if (n == 0) {
            break;
        }
        if (static_cast<std::uint64_t>(n) > limit - result.bytes.size()) {
            // It grew while it was read.
            result.problem = BoundedReadProblem::TooLarge;
            result.size = result.bytes.size() + static_cast<std::uint64_t>(n);
            result.bytes.clear();
            return result;
        }
        result.bytes.append(buffer, static_cast<std::size_t>(n));
    }
    result.size = result.bytes.size();
    return result;
}

bool writeFileAtomically(const std::filesystem::path& file, std::string_view bytes) {
    return replaceFileAtomically(file, bytes, {.mode = 0600}) == 0;
}

FileCheck replaceRegularFile(const std::filesystem::path& file, std::string_view bytes,
                             FilePrivacy privacy) {
    const FileCheck target = checkReplaceableFile(file);
    if (!target.ok()) {
        return target;
    }
    AtomicWriteOptions options;
    if (privacy == FilePrivacy::OwnerOnly) {
        options.mode = 0600;
    }
    if (const int error = replaceFileAtomically(file, bytes, options); error != 0) {
        if (error != ENOENT && error != ENOTDIR) {
            return {FileProblem::System, target.kind, error};
        }
        // Gone meanwhile, or a folder that exists but makes no new files
        // (such as /proc/self): the folder decides which.
        struct stat info {};
        const bool folderThere =
            ::stat(folderOf(file).c_str(), &info) == 0 && S_ISDIR(info.st_mode);
        return {folderThere ? FileProblem::NoNewFile : FileProblem::Missing, target.kind, error};
    }
    return {FileProblem::None, PathKind::Regular, 0};
}

bool updateFileLocked(
    const std::filesystem::path& file,
    const std::function<std::optional<std::string>(const std::optional<std::string>&)>& edit,
    std::uint64_t limit) {
    // The lock sits on the folder, not the file: the file is replaced by a
    // rename on every write, so a lock on its inode would not be seen by the
    // next writer. Without a lock (an unreadable folder) the update still
    // runs; only the protection against a simultaneous writer is lost.
    FileDescriptor dir(::open(folderOf(file).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (dir.get() >= 0) {
        while (::flock(dir.get(), LOCK_EX) != 0 && errno == EINTR) {
        }
    }
    BoundedRead read = readFileUpTo(file, limit);
    std::optional<std::string> current;
    if (read.ok()) {
        current = std::move(read.bytes);
    }
    bool ok = false;
    // A file that exists but cannot be read (or is larger than `limit`) is
    // never replaced: the edit
    // would start from nothing and the old content would be lost.
    if (current.has_value() || ::access(file.c_str(), F_OK) != 0) {
        std::optional<std::string> next = edit(current);
        ok = next.has_value() && writeFileAtomically(file, *next);
    }
    if (dir.get() >= 0) {
        ::flock(dir.get(), LOCK_UN);
    }
    return ok;
}

}  // namespace tavrinex::platform
