/*
 * Ends the process when a command outlasts its allowance. A Deadline starts a thread that waits on
 * a condition variable until the end time; the destructor and disarmDeadline set a flag under the
 * same mutex and wake it, so that it returns quietly. g_active is how disarmDeadline, which has no
 * object at hand, finds the Deadline.
 */
#include "cli/deadline.h"

#include <unistd.h>

#include <string>

#include "cli/cli_values.h"

namespace tavrinex::cli {
namespace {

Deadline* g_active = nullptr;
std::mutex g_activeMutex;

}  // namespace

Deadline::Deadline(unsigned seconds) {
    if (seconds == 0) {
        return;
    }
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    watcher_ = std::thread([this, end, seconds] { watch(end, seconds); });
    std::lock_guard lock(g_activeMutex);
    g_active = this;
}

Deadline::~Deadline() {
    {
        std::lock_guard lock(g_activeMutex);
        if (g_active == this) {
            g_active = nullptr;
        }
    }
    {
        std::lock_guard lock(mutex_);
        disarmed_ = true;
    }
    wake_.notify_all();
    // With 0 seconds no thread was started. Otherwise it must finish before the members it waits
    // on are destroyed.
    if (watcher_.joinable()) {
        watcher_.join();
    }
}

void Deadline::watch(std::chrono::steady_clock::time_point end, unsigned seconds) {
    // The message is ready before it is needed; at the deadline only write()
    // and _exit() run, with the lock held so that disarming cannot slip in
    // between.
    const std::string message =
        "tavrinexctl: no answer from the keyboard within " + std::to_string(seconds) + " s\n";
    std::unique_lock lock(mutex_);
    if (wake_.wait_until(lock, end, [this] { return disarmed_; })) {
        return;
    }
    [[maybe_unused]] const ssize_t written = ::write(STDERR_FILENO, message.data(), message.size());
    ::_exit(kExitKeyboard);
}

void disarmDeadline() {
    // Held to the end, so the destructor cannot get past clearing g_active and destroy the object
    // in use here.
    std::lock_guard active(g_activeMutex);
    if (g_active == nullptr) {
        return;
    }
    {
        std::lock_guard lock(g_active->mutex_);
        g_active->disarmed_ = true;
    }
    g_active->wake_.notify_all();
}

}  // namespace tavrinex::cli
