#pragma once
// The one-instance lock of a user session: an exclusive lock on the file
// QT40Z17B.lock in the user's private runtime folder. The utility's window
// holds it for its whole life; the command-line tool holds it while it talks
// to the keyboard, so two processes never interleave commands on it.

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
    // Holds the lock while it lives (null unless acquired).
    std::shared_ptr<void> handle;
};

// <runtime folder>/QT40Z17B.lock; empty when there is no private runtime folder.
std::filesystem::path instanceLockFile();

// Takes the lock without waiting.
InstanceLock acquireInstanceLock();

}  // namespace tavrinex::platform
