#include "device/transport.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstring>
#include <thread>

#include "device/hidserv_binding.h"
#include "device/report_frame.h"
#include "device/selectors.h"
#include "platform/diagnostics.h"

namespace tavrinex::device {

namespace {

std::mutex g_transactionMutex;  // one transaction at a time
std::mutex g_timingsMutex;
TransportTimings g_timings;

// One line per failed transaction: what was asked, how often, and how it
// ended.
void logFailure(const ReportFrame& frame, int attempts, CommandResult result) {
    if (!platform::diagnosticsEnabled()) {
        return;
    }
    char line[160];
    std::snprintf(line, sizeof line,
                  "device: command %u offset 0x%04X length %u failed at attempt %d: %.*s (%d)",
                  static_cast<unsigned>(frame[3]), static_cast<unsigned>(frame[5] | frame[6] << 8),
                  static_cast<unsigned>(frame[4]), attempts,
                  static_cast<int>(describeResult(result).size()), describeResult(result).data(),
                  resultCode(result));
    platform::diagnose(line);
}

}  // namespace

void ReplyHandOff::arm(std::uint8_t* buffer, std::size_t capacity,
                       std::span<const std::uint8_t> request) {
    std::lock_guard lock(mutex_);
    buffer_ = buffer;
    capacity_ = capacity;
    matchHeader_ = request.size() >= 7;
    if (matchHeader_) {
        std::copy_n(request.begin() + 3, header_.size(), header_.begin());
    }
    signalled_ = false;
    busy_ = true;
}

void ReplyHandOff::disarm() {
    std::lock_guard lock(mutex_);
    busy_ = false;
    buffer_ = nullptr;
    capacity_ = 0;
}

bool ReplyHandOff::busy() const {
    std::lock_guard lock(mutex_);
    return busy_;
}

void ReplyHandOff::intake(const std::uint8_t* data, std::size_t count) {
    {
        std::lock_guard lock(mutex_);
        if (!busy_ || buffer_ == nullptr) {
            return;
        }
        // The keyboard echoes the request's command, length and offset. Same
        // command, other length or offset: the answer to a request that
        // timed out before, which would shift a chunked transfer by a chunk.
        if (matchHeader_ && data != nullptr && count >= 7 && data[3] == header_[0] &&
            !std::equal(header_.begin() + 1, header_.end(), data + 4)) {
            return;
        }
        length_ = std::min(count, capacity_);
        if (length_ > 0 && data != nullptr) {
            std::memcpy(buffer_, data, length_);
        }
        signalled_ = true;
    }
    signal_.notify_one();
}

ReplyHandOff::Wait ReplyHandOff::wait(std::chrono::milliseconds timeout) {
    std::unique_lock lock(mutex_);
    if (!signal_.wait_for(lock, timeout, [this] { return signalled_; })) {
        return Wait::TimedOut;
    }
    signalled_ = false;
    // The caller now reads its buffer: a second reply to the same request
    // must not write into it meanwhile, so only the first one is taken.
    buffer_ = nullptr;
    return Wait::Signalled;
}

std::size_t ReplyHandOff::replyLength() const {
    std::lock_guard lock(mutex_);
    return length_;
}

ReplyHandOff& replyHandOff() {
    // Never destroyed: the library's threads may hand over a reply while the
    // process is ending.
    static ReplyHandOff* handOff = new ReplyHandOff();
    return *handOff;
}

void setTransportTimings(const TransportTimings& timings) {
    std::lock_guard lock(g_timingsMutex);
    g_timings = timings;
}

TransportTimings transportTimings() {
    std::lock_guard lock(g_timingsMutex);
    return g_timings;
}

void ReplyIntake(const std::uint8_t* data, std::size_t count) {
    replyHandOff().intake(data, count);
}

int AttachedKeyboardCount() {
    const HidServLibrary* lib = hidServ();
    if (lib == nullptr) {
        return 0;
    }
    return lib->RequestGetDeviceCount(
        &kControlSelector, nullptr, HIDSERV_TAG_NONE,
        HidServRequestCheck(&kControlSelector, nullptr, HIDSERV_TAG_NONE, nullptr, 0), 0);
}

TransactResult TransactReport(std::span<const std::uint8_t> request, std::span<std::uint8_t> reply,
                              std::size_t* replyLength) {
    std::lock_guard transaction(g_transactionMutex);
    if (replyLength != nullptr) {
        *replyLength = 0;
    }
    ReportFrame frame{};
    std::copy_n(request.begin(), std::min(request.size(), kReportSize), frame.begin());
    const HidServLibrary* lib = hidServ();
    if (lib == nullptr || AttachedKeyboardCount() <= 0) {
        logFailure(frame, 0, CommandResult::NoDevice);
        return TransactResult::NoDevice;
    }

    const std::uint32_t check = HidServRequestCheck(&kControlSelector, nullptr, HIDSERV_TAG_NONE,
                                                    frame.data(), kReportSize);
    const TransportTimings timings = transportTimings();
    ReplyHandOff& handOff = replyHandOff();
    const std::size_t capacity = reply.size();

    // Every way out clears the busy flag.
    struct Disarm {
        ReplyHandOff& handOff;
        ~Disarm() { handOff.disarm(); }
    } disarmOnExit{handOff};

    // Up to three attempts. A reply that never comes, or that answers
    // another command, is asked again. An error status (0xFF, 0xFE) is asked
    // again too, since the keyboard may refuse while it is busy storing; but
    // after three of them the reply is the keyboard's answer: it heard the
    // command and refused it. It goes back to the caller as an answer, so
    // that the command set reports a refusal (the keyboard is there and said
    // no) rather than a keyboard that does not answer.
    int attempts = 0;
    for (;;) {
        if (handOff.busy()) {
            std::this_thread::sleep_for(timings.busyPause);
            handOff.disarm();
        }
        handOff.arm(reply.data(), capacity, frame);
        if (lib->RequestWriteOne(&kControlSelector, nullptr, HIDSERV_TAG_NONE, frame.data(),
                                 kReportSize, check, 0) <= 0) {
            logFailure(frame, attempts + 1, CommandResult::NotSent);
            return TransactResult::NotSent;
        }
        bool retry = false;
        if (handOff.wait(timings.replyWait) == ReplyHandOff::Wait::TimedOut) {
            retry = true;
        } else if (capacity < 4 || reply[3] != frame[3]) {
            retry = true;  // not the answer to this command
        } else if (capacity > 7 && (reply[7] == kStatusError || reply[7] == kStatusRefused)) {
            if (++attempts >= 3) {
                if (replyLength != nullptr) {
                    *replyLength = handOff.replyLength();
                }
                logFailure(frame, attempts,
                           reply[7] == kStatusError ? CommandResult::ReplyError
                                                    : CommandResult::ReplyRefused);
                return TransactResult::Ok;
            }
            handOff.disarm();
            std::this_thread::sleep_for(timings.retryPause);
            continue;
        } else {
            if (replyLength != nullptr) {
                *replyLength = handOff.replyLength();
            }
            return TransactResult::Ok;
        }
        if (retry) {
            if (++attempts >= 3) {
                logFailure(frame, attempts, CommandResult::NoReply);
                return TransactResult::NoReply;
            }
            handOff.disarm();
            std::this_thread::sleep_for(timings.retryPause);
        }
    }
}

}  // namespace tavrinex::device
