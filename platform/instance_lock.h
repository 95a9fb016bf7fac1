#pragma once
// The one-instance lock of a user session: an exclusive lock on the file
// QT40Z17B.lock in the user's private runtime folder. The utility's window
// holds it for its whole life; the command-line tool holds it while it talks
// to the keyboard. The lock is the single truth: a process that does not hold
// it does not talk to the keyboard. The holder writes its process id into the
// file, so that the running instance is found through what it owns, and
// removes the file as it lets go, still holding the lock: a start that has
// locked the removed file sees that the name has moved on, and takes the
// file there now.

#include <sys/types.h>

#include <filesystem>
#include <memory>

namespace tavrinex::platform {

inline constexpr char kInstanceLockName[] = "QT40Z17B";

enum class InstanceLockState {
    Acquired,     // this process holds the lock now
    HeldByOther,  // another process holds it
    Unavailable,  // no private runtime folder, or the file cannot be opened
};

struct InstanceLock {
    InstanceLockState state = InstanceLockState::Unavailable;
    // Holds the lock while it lives (null unless acquired); the file is
    // emptied and removed before the lock is let go.
    std::shared_ptr<void> handle;
};

// <runtime folder>/QT40Z17B.lock; empty when there is no private runtime folder.
std::filesystem::path instanceLockFile();

// Takes the lock without waiting and records this process's id in the file.
[[nodiscard]] InstanceLock acquireInstanceLock();

// The process id the lock's holder recorded; 0 when none is recorded (no
// holder, or one that has only just taken the lock). Whether that process
// still holds the lock is not checked: what it owns (its socket) tells.
[[nodiscard]] pid_t instanceLockHolder();

}  // namespace tavrinex::platform
