#pragma once
// What the library needs of a way to reach keyboards: the hidraw backend for
// real devices, the virtual backend for the firmware model.

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>

namespace tavrinex::hidserv {

// A top-level collection of a device, as a selector names it.
struct Collection {
    std::uint16_t vendorId = 0;
    std::uint16_t productId = 0;
    std::uint16_t usagePage = 0;
    std::uint16_t usage = 0;

    bool operator==(const Collection&) const = default;
};

using Clock = std::chrono::steady_clock;

// Where a backend delivers what the devices report. Callable from any thread.
class EventSink {
  public:
    virtual ~EventSink() = default;
    // One input report of `collection`, report id first when the collection
    // uses report ids. The sink copies the bytes. Subscribers see it no
    // earlier than `deliverAt` (a backend that models transfer time sets it;
    // the default delivers at once).
    virtual void inputReport(const Collection& collection, std::span<const std::uint8_t> report,
                             bool hasReportId, Clock::time_point deliverAt = {}) = 0;
    // The set of attached devices may have changed; the sink asks
    // deviceCount() again for each subscription and reports the changes.
    virtual void devicesChanged() = 0;
    // Which of the keyboard's nodes this user may not open has changed
    // (Backend::accessProblem). Subscribers hear of it even when no count
    // changed, so that they ask again why they see no keyboard.
    virtual void accessChanged() { devicesChanged(); }
};

class Backend {
  public:
    virtual ~Backend() = default;

    // Starts delivering to `sink` (which outlives the backend's use of it).
    virtual bool start(EventSink& sink) = 0;
    // Stops every thread of the backend and closes its devices.
    virtual void stop() = 0;

    virtual int deviceCount(const Collection& collection) = 0;
    // Sends an output report (report id first) to the first matching device,
    // or to every one with `all`. Returns the number of devices that took it.
    virtual int writeOutput(const Collection& collection, std::span<const std::uint8_t> report,
                            bool all) = 0;
    // Feature reports (report id first). getFeature returns the bytes read
    // into `buffer`, or −1.
    virtual int getFeature(const Collection& collection, std::span<std::uint8_t> buffer) = 0;
    virtual int sendFeature(const Collection& collection, std::span<const std::uint8_t> report) = 0;

    // A keyboard node that is listed but could not be opened for lack of
    // permission at the last look: its errno (EACCES, EPERM) with its path
    // in `node`, or 0 when there is none. A backend without such nodes
    // keeps the default.
    virtual int accessProblem(std::string& node) {
        node.clear();
        return 0;
    }
    // What tells the attached keyboard from another of its kind (see
    // HidServ_KeyboardName), or empty when none is attached.
    virtual std::string keyboardName() { return {}; }
};

std::unique_ptr<Backend> makeHidrawBackend();
std::unique_ptr<Backend> makeVirtualBackend();

}  // namespace tavrinex::hidserv
