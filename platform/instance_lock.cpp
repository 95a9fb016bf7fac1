#include "platform/instance_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>

#include "platform/diagnostics.h"
#include "platform/paths.h"

namespace tavrinex::platform {
namespace {

// How often a start tries again when the file it locked was removed under
// it (its holder let go meanwhile); beyond that others keep taking it.
constexpr int kLockAttempts = 16;

void tell(const std::filesystem::path& file, const std::string& what) {
    const int error = errno;
    diagnose("instance lock " + file.string() + ": " + what + ": " + std::strerror(error));
}

// Whether `fd` is the file `path` names now (not one removed from there).
bool stillAt(int fd, const std::filesystem::path& path) {
    struct stat opened {};
    struct stat named {};
    return ::fstat(fd, &opened) == 0 && ::lstat(path.c_str(), &named) == 0 &&
           opened.st_dev == named.st_dev && opened.st_ino == named.st_ino;
}

struct LockedFile {
    LockedFile(int descriptor, std::filesystem::path where)
        : fd(descriptor), path(std::move(where)), owner(::getpid()) {}
    ~LockedFile() {
        if (::getpid() != owner) {
            ::close(fd);  // a forked child ending: the lock stays its parent's
            return;
        }
        // Removed while still held: a start that opened it meanwhile finds,
        // once it has the lock, that the name is no longer this file, and
        // makes a new one. Emptied first, for a reader that opened it.
        if (::ftruncate(fd, 0) != 0) {
            tell(path, "cannot empty it");
        }
        if (stillAt(fd, path) && ::unlink(path.c_str()) != 0) {
            tell(path, "cannot remove it");
        }
        ::close(fd);
    }
    LockedFile(const LockedFile&) = delete;
    LockedFile& operator=(const LockedFile&) = delete;
    int fd;
    std::filesystem::path path;
    pid_t owner;
};

}  // namespace

std::filesystem::path instanceLockFile() {
    const std::optional<std::filesystem::path> folder = runtimeFolder();
    if (!folder) {
        return {};
    }
    return *folder / (std::string(kInstanceLockName) + ".lock");
}

InstanceLock acquireInstanceLock() {
    const std::filesystem::path file = instanceLockFile();
    if (file.empty()) {
        return {};
    }
    for (int attempt = 0; attempt < kLockAttempts; ++attempt) {
        const int fd = ::open(file.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
        if (fd < 0) {
            return {};
        }
        if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
            const bool busy = errno == EWOULDBLOCK;
            ::close(fd);
            return {busy ? InstanceLockState::HeldByOther : InstanceLockState::Unavailable,
                    nullptr};
        }
        if (!stillAt(fd, file)) {
            ::close(fd);  // its holder removed it on letting go: take the new one
            continue;
        }
        // The lock goes with the descriptor when the last holder lets go.
        std::shared_ptr<void> handle = std::make_shared<LockedFile>(fd, file);
        const std::string id = std::to_string(::getpid()) + "\n";
        if (::ftruncate(fd, 0) != 0 ||
            ::pwrite(fd, id.data(), id.size(), 0) != static_cast<ssize_t>(id.size())) {
            // Unrecorded, the holder cannot be reached; it still holds the lock.
            tell(file, "cannot record this process's id");
            if (::ftruncate(fd, 0) != 0) {
                tell(file, "cannot empty it");
            }
        }
        return {InstanceLockState::Acquired, std::move(handle)};
    }
    return {InstanceLockState::HeldByOther, nullptr};
}

pid_t instanceLockHolder() {
    const std::filesystem::path file = instanceLockFile();
    const int fd = file.empty() ? -1 : ::open(file.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0) {
        return 0;
    }
    char text[16] = {};
    const ssize_t length = ::pread(fd, text, sizeof text - 1, 0);
    ::close(fd);
    long pid = 0;
    ssize_t i = 0;
    for (; i < length && text[i] >= '0' && text[i] <= '9' && pid < 1'000'000'000; ++i) {
        pid = pid * 10 + (text[i] - '0');
    }
    // A whole record only: digits and the closing newline.
    if (i == 0 || i >= length || text[i] != '\n') {
        return 0;
    }
    return static_cast<pid_t>(pid);
}

}  // namespace tavrinex::platform
