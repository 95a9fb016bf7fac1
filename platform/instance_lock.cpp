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
    ~LockedFile() { ::close(fd); }
    LockedFile(const LockedFile&) = delete;
    LockedFile& operator=(const LockedFile&) = delete;
    int fd;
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
    const int fd = ::open(file.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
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
    return {InstanceLockState::Acquired, std::move(handle)};
}

}  // namespace tavrinex::platform
