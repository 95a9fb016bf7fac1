#pragma once
// One virtual keyboard as the library sees it: the firmware behind three
// collections (control, consumer, LED), the time a reply takes, faults that
// tests inject, the log of control reports, plugging, and the onboard
// memory kept in a state file.
//
// Storage: the memory is read from the state file when the keyboard is
// made (a damaged or foreign file: one line on stderr, factory memory). It
// is written whole at an EndDeviceWrite that closes accepted writes, at an
// accepted settings write, at a reset, after a control changes memory (a
// WriteArea, the lighting key), and when the keyboard is unplugged or
// detached with changes not yet written. Before each command and control the
// file is read again when it is not the version this keyboard last wrote or
// read, unless a write sequence is open or writes are pending: so two
// processes share one keyboard, and an open sequence is never mixed with
// another process's memory.
//
// Replies are computed at once and handed to the sink due one latency after
// the report; storing the memory happens within that time, not after it.
// Faults count control reports: a wrong command byte is the request's with
// bit 7 flipped; an error status reply carries the request's header; a drop
// or a delay applies after the command has run; "remove after N" unplugs
// once the N-th report has been answered.

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "hidserv/backend.h"
#include "hidserv/virtual_firmware.h"
#include "hidserv/virtual_state_file.h"

namespace tavrinex::hidserv {

inline constexpr std::uint16_t kKeyboardVendor = 0x0C45;
inline constexpr std::uint16_t kKeyboardProduct = 0x5004;
inline constexpr Collection kControlCollection{kKeyboardVendor, kKeyboardProduct, 0xFF1C, 0x0092};
inline constexpr Collection kConsumerCollection{kKeyboardVendor, kKeyboardProduct, 0x000C, 0x0001};
inline constexpr Collection kLedCollection{kKeyboardVendor, kKeyboardProduct, 0x0008, 0x0089};

inline constexpr std::uint8_t kConsumerReportId = 2;
inline constexpr std::size_t kReportLogSize = 4096;
inline constexpr std::uint32_t kDefaultLatencyUs = 1000;

// Fault kinds, numbered as HIDSERV_FAULT_* numbers them.
enum class Fault : std::uint32_t {
    None = 0,
    DropReply = 1,
    WrongCommand = 2,
    ErrorStatus = 3,
    RemoveAfter = 4,
    DelayReply = 5,
};

class VirtualKeyboard {
  public:
    struct Options {
        std::filesystem::path statePath;
        std::uint32_t latencyUs = kDefaultLatencyUs;
    };

    explicit VirtualKeyboard(Options options);
    VirtualKeyboard(const VirtualKeyboard&) = delete;
    VirtualKeyboard& operator=(const VirtualKeyboard&) = delete;

    // Where reports and device changes go; nullptr stops delivery. Returns
    // after any delivery in progress has finished.
    void attach(EventSink* sink);

    int deviceCount(const Collection& collection) const;
    // An output report; 1 when the keyboard took it, 0 when it is unplugged
    // or the collection takes no output reports.
    int writeOutput(const Collection& collection, std::span<const std::uint8_t> report);

    // Controls; false when the keyboard cannot do it (unplugged, a bad
    // argument).
    void reset();
    void setLatencyUs(std::uint32_t microseconds) { latencyUs_.store(microseconds); }
    std::uint32_t latencyUs() const { return latencyUs_.load(); }
    void plug();
    void unplug();
    bool plugged() const { return plugged_.load(); }
    // Models a keyboard that is plugged in but that this user may not open
    // (no access rule): it is counted as absent and reported as a node the
    // system refused. Lifting the refusal brings the keyboard in.
    void denyAccess(bool denied);
    // EACCES with the node's name while access is denied; EINVAL with the
    // state file's name when that is not a regular file (a FIFO, a device,
    // a folder: the keyboard has no memory it could use); else 0.
    int accessProblem(std::string& node) const;
    // "virtual:" and the state file, while plugged in; empty otherwise.
    std::string keyboardName() const;
    bool pressBankKey();
    bool pressLightingKey();
    bool sendConsumer(std::uint16_t code);
    // The fault starts with the report after the next `after` control reports
    // (0: with the next one), so a test can break a sequence in its middle.
    bool injectFault(std::uint32_t fault, std::uint32_t count, std::uint32_t parameter,
                     std::uint32_t after = 0);
    std::vector<std::uint8_t> readArea(Area area);
    bool writeArea(Area area, std::size_t offset, std::span<const std::uint8_t> data);
    // The firmware version the settings block reports (kept in memory).
    void setFirmwareVersion(std::uint16_t version);
    std::vector<std::uint8_t> ledPayload();
    std::uint32_t outputReportCount();
    std::optional<Frame> outputReport(std::uint32_t index);
    void clearLog();
    int bank();

    // Writes pending changes to the state file (on exit).
    void storeIfChanged();

  private:
    // A fault for `count` reports once `skip` more reports have passed.
    struct Armed {
        std::uint32_t count = 0;
        std::uint32_t skip = 0;
        // Counts one report; true when the fault applies to it.
        bool take();
    };
    struct Faults {
        Armed drop;
        Armed wrongCommand;
        Armed errorStatus;
        std::uint8_t status = 0;
        std::uint32_t removeAfter = 0;
        Armed delay;
        std::uint32_t delayUs = 0;
    };

    // All with mutex_ held.
    void refreshFromFile();
    void store();
    void logReport(const Frame& frame);
    bool unplugLocked();
    void deliver(const Collection& collection, std::span<const std::uint8_t> report,
                 Clock::time_point deliverAt);
    void consumerReport(std::uint16_t code);
    void announceDevices();

    const std::filesystem::path statePath_;
    std::atomic<std::uint32_t> latencyUs_;
    std::atomic<bool> plugged_{true};
    std::atomic<bool> denied_{false};
    // The state file was found to be something other than a regular file
    // at the start: the keyboard counts as absent and never replaces it (a
    // reset neither: for root, the file could be /dev/null).
    std::atomic<bool> stateUnusable_{false};

    std::mutex mutex_;  // guards everything below
    VirtualFirmware firmware_;
    Faults faults_;
    Clock::time_point lastReplyDue_{};  // when the last control reply is due
    bool dirty_ = false;                // memory changed since it was last stored or read
    FileIdentity fileSeen_;
    bool storeFailed_ = false;
    bool started_ = false;  // the first reading of the file is done
    std::vector<Frame> log_;
    std::uint32_t logCount_ = 0;

    // Held while the sink is called or replaced, never while waiting for
    // mutex_: the sink's device-count question only reads plugged_.
    std::mutex sinkMutex_;
    EventSink* sink_ = nullptr;
};

}  // namespace tavrinex::hidserv
