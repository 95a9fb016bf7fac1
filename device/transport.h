#pragma once
// One report out, its reply back: the transaction with its waits and retries.

#include <array>
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <span>

#include "device/command_result.h"

namespace tavrinex::device {

// The waits of a transaction. Tests shorten them; the program keeps these.
struct TransportTimings {
    std::chrono::milliseconds replyWait{1000};
    std::chrono::milliseconds retryPause{10};
    std::chrono::milliseconds busyPause{1001};
    // Before the command that closes a write sequence: the keyboard stores
    // what the sequence wrote.
    std::chrono::milliseconds storePause{10};
};

// Where the library's callback hands a command reply to the transaction
// waiting for it. One per process: one transaction at a time owns it.
class ReplyHandOff {
  public:
    // Arms the hand-off for a caller's buffer: the event is reset, busy set.
    // With `request` (the frame being sent), a reply that names the same
    // command but another length or offset is a late answer to an earlier
    // request and is dropped; the wait goes on.
    void arm(std::uint8_t* buffer, std::size_t capacity,
             std::span<const std::uint8_t> request = {});
    // Clears the busy flag; later replies are dropped.
    void disarm();
    bool busy() const;
    // From the callback: with busy clear the reply is dropped; otherwise at
    // most the caller's capacity is copied and the event is set.
    void intake(const std::uint8_t* data, std::size_t count);
    enum class Wait { Signalled, TimedOut };
    // Waits for the event (auto-reset). Once signalled, further replies are
    // dropped until the next arm().
    Wait wait(std::chrono::milliseconds timeout);
    // Length of the last reply taken in.
    std::size_t replyLength() const;

  private:
    mutable std::mutex mutex_;
    std::condition_variable signal_;
    bool signalled_ = false;
    bool busy_ = false;
    bool matchHeader_ = false;
    std::array<std::uint8_t, 4> header_{};  // command, length, offset (bytes 3-6)
    std::uint8_t* buffer_ = nullptr;
    std::size_t capacity_ = 0;
    std::size_t length_ = 0;
};

ReplyHandOff& replyHandOff();

void setTransportTimings(const TransportTimings& timings);
TransportTimings transportTimings();

// Keyboards attached (control collections the library sees); 0 when the
// library is not bound.
int AttachedKeyboardCount();

// Sends one command report on the control channel and waits for the reply
// with the same command byte. A reply with the command byte but another
// length or offset (the late answer to an earlier request) is not taken.
// `request` is sent zero-padded or cut to 64 bytes; the reply is cut to
// the size of `reply`, and `replyLength` (when given) gets its length.
// Transactions of all threads run one at a time. A failed transaction is
// logged on the diagnostic channel.
TransactResult TransactReport(std::span<const std::uint8_t> request, std::span<std::uint8_t> reply,
                              std::size_t* replyLength = nullptr);

// Reply intake for the library's callback (control channel, input data).
void ReplyIntake(const std::uint8_t* data, std::size_t count);

}  // namespace tavrinex::device
