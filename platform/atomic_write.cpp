/*
 * Replaces a file's content in one step: the bytes go to a fresh temporary file in the same
 * folder, are flushed, and take the final name by rename. The first step that fails decides the
 * returned errno, and the temporary is then removed.
 */
#include "platform/atomic_write.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "platform/file_descriptor.h"
#include "platform/temporary_name.h"

namespace tavrinex::platform {

namespace {

// One write may take fewer bytes than asked, so the rest is offered again until nothing is left.
// On failure errno is still the one write set, for the caller to pick up.
bool writeAll(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        ssize_t n = ::write(fd, bytes.data(), bytes.size());
        if (n < 0) {
            if (errno == EINTR) {
                continue;
            }
            return false;
        }
        bytes.remove_prefix(static_cast<std::size_t>(n));
    }
    return true;
}

// 0, or the errno of the folder that could not be made.
int makeFolders(const std::filesystem::path& folder) {
    if (folder.empty()) {
        return 0;
    }
    struct stat info {};
    if (::stat(folder.c_str(), &info) == 0) {
        return S_ISDIR(info.st_mode) ? 0 : ENOTDIR;
    }
    if (const int error = makeFolders(folder.parent_path()); error != 0) {
        return error;
    }
    return ::mkdir(folder.c_str(), 0700) == 0 || errno == EEXIST ? 0 : errno;
}

}  // namespace

int replaceFileAtomically(const std::filesystem::path& file, std::string_view bytes,
                          const AtomicWriteOptions& options) {
    if (options.createFolders) {
        if (const int error = makeFolders(file.parent_path()); error != 0) {
            return error;
        }
    }
    const std::filesystem::path folder =
        file.parent_path().empty() ? std::filesystem::path(".") : file.parent_path();
    // What a writer of this file killed part-way left beside it goes now;
    // otherwise nothing ever removes it from a folder the person chose.
    removeDeadWritersTemporaries(folder, file);
    struct stat old {};
    const bool keepMode = !options.mode && ::stat(file.c_str(), &old) == 0;

    std::filesystem::path temporary;
    int raw = -1;
    for (int attempt = 0; attempt < 16 && raw < 0; ++attempt) {
        temporary = folder / temporaryNameFor(file);
        // O_EXCL refuses a name that is already taken, so no other file is ever overwritten; the
        // loop then tries another name.
        raw = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC,
                     options.mode.value_or(0666));
        if (raw < 0 && errno != EEXIST) {
            return errno;
        }
    }
    if (raw < 0) {
        return EEXIST;
    }
    FileDescriptor fd(raw);
    int error = 0;
    // Keeps the first error only, and turns an errno of 0 into EIO so that a failure cannot be
    // returned as success.
    const auto step = [&error](bool done) {
        if (!done && error == 0) {
            error = errno != 0 ? errno : EIO;
        }
        return done;
    };
    bool ok = step(writeAll(fd.get(), bytes));
    if (ok && keepMode) {
        // Unlike the mode given to open, fchmod is not cut by the umask. The mask drops the file
        // type bits: 0100644 becomes 0644.
        ok = step(::fchmod(fd.get(), old.st_mode & 07777) == 0);
    }
    ok = ok && step(::fsync(fd.get()) == 0);
    // The close stands left of && so that it runs after a failed step too; release keeps the
    // destructor from closing the same number again.
    ok = step(::close(fd.release()) == 0) && ok;
    ok = ok && step(::rename(temporary.c_str(), file.c_str()) == 0);
    if (!ok) {
        ::unlink(temporary.c_str());
        return error;
    }
    // Make the rename itself durable.
    FileDescriptor dir(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    // The new content is already in place here, so a folder that cannot be opened or flushed does
    // not turn the result into an error.
    if (dir.get() >= 0) {
        ::fsync(dir.get());
    }
    return 0;
}

}  // namespace tavrinex::platform
