#pragma once
// The overall deadline of one command. A keyboard that answers every
// request just in time would otherwise keep a command running for many
// minutes: when the deadline passes, the tool prints "no answer from the
// keyboard within N s" and ends with exit code 1.
//
// Ending the process this way never leaves a half-written file: every file
// is written to a temporary file and renamed, and a command disarms the
// deadline before it writes the file that holds its result, once the
// keyboard has answered everything.

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

namespace tavrinex::cli {

inline constexpr unsigned kDefaultTimeoutSeconds = 60;

class Deadline {
  public:
    // 0 seconds: no deadline.
    explicit Deadline(unsigned seconds);
    ~Deadline();
    Deadline(const Deadline&) = delete;
    Deadline& operator=(const Deadline&) = delete;

  private:
    friend void disarmDeadline();
    void watch(std::chrono::steady_clock::time_point end, unsigned seconds);

    std::mutex mutex_;
    std::condition_variable wake_;
    bool disarmed_ = false;
    std::thread watcher_;
};

// Stops the running command's deadline (nothing without one): from here on
// the command finishes whatever it takes. Returns at once, or not at all
// when the deadline is just ending the process.
void disarmDeadline();

}  // namespace tavrinex::cli
