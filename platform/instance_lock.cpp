#include "platform/instance_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <string>

#include "platform/paths.h"

namespace tavrinex::platform {
namespace {

struct LockedFile {
    explicit LockedFile(int descriptor) : fd(descriptor) {}
    ~LockedFile() {
        // No stale id for the next reader; still under the lock here.
        (void)::ftruncate(fd, 0);
        ::close(fd);
    }
    LockedFile(const LockedFile&) = delete;
    LockedFile& operator=(const LockedFile&) = delete;
    int fd;
};

int openLockFile(int flags) {
    const std::filesystem::path file = instanceLockFile();
    if (file.empty()) {
        return -1;
    }
    return ::open(file.c_str(), flags | O_CLOEXEC | O_NOFOLLOW, 0600);
}

}  // namespace

std::filesystem::path instanceLockFile() {
    const std::optional<std::filesystem::path> folder = runtimeFolder();
    if (!folder) {
        return {};
    }
    return *folder / (std::string(kInstanceLockName) + ".lock");
}

InstanceLock acquireInstanceLock() {
    const int fd = openLockFile(O_RDWR | O_CREAT);
    if (fd < 0) {
        return {};
    }
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        const bool busy = errno == EWOULDBLOCK;
        ::close(fd);
        return {busy ? InstanceLockState::HeldByOther : InstanceLockState::Unavailable, nullptr};
    }
    // The lock goes with the descriptor when the last holder lets go.
    std::shared_ptr<void> handle = std::make_shared<LockedFile>(fd);
    const std::string id = std::to_string(::getpid()) + "\n";
    if (::ftruncate(fd, 0) != 0 ||
        ::pwrite(fd, id.data(), id.size(), 0) != static_cast<ssize_t>(id.size())) {
        // Unrecorded, the holder cannot be reached; it still holds the lock.
        (void)::ftruncate(fd, 0);
    }
    return {InstanceLockState::Acquired, std::move(handle)};
}

pid_t instanceLockHolder() {
    const int fd = openLockFile(O_RDONLY);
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
