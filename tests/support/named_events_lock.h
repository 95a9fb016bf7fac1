#pragma once
// The program's named events are per user, in a namespace every process of
// the user shares: tests that make or check them run one at a time, also
// across the test programs that run in parallel. Held while it lives.

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <string>

namespace tavrinex::testing {

class NamedEventsLock {
  public:
    NamedEventsLock() {
        const std::string file =
            "/tmp/tavrinex-named-events-" + std::to_string(::getuid()) + ".lock";
        fd_ = ::open(file.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
        if (fd_ >= 0) {
            while (::flock(fd_, LOCK_EX) != 0) {
            }
        }
    }
    ~NamedEventsLock() {
        if (fd_ >= 0) {
            ::close(fd_);
        }
    }
    NamedEventsLock(const NamedEventsLock&) = delete;
    NamedEventsLock& operator=(const NamedEventsLock&) = delete;

  private:
    int fd_ = -1;
};

}  // namespace tavrinex::testing
