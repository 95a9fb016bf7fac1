#pragma once
// What the hidraw backend needs of the operating system: the list of the
// keyboard's hidraw nodes, a handle on one node, and a watch on hidraw
// arrivals and removals. The real implementation uses hidapi, sysfs and a
// libudev monitor; tests put a fake in its place.

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

namespace tavrinex::hidserv {

struct HidrawUsage {
    std::uint16_t usagePage = 0;
    std::uint16_t usage = 0;

    bool operator==(const HidrawUsage&) const = default;
};

// One hidraw node: one USB interface of a device, with one or more
// top-level collections.
struct HidrawNodeInfo {
    std::string path;  // /dev/hidrawN
    // Names the physical device the node belongs to (the USB device in
    // sysfs), so that two nodes of one keyboard count as one device.
    std::string deviceKey;
    // The USB device's serial number; empty when it reports none.
    std::string serial;
    std::uint16_t vendorId = 0;
    std::uint16_t productId = 0;
    // The node's top-level collections as enumeration lists them.
    std::vector<HidrawUsage> collections;
    // The node's report descriptor; empty when it could not be read.
    std::vector<std::uint8_t> reportDescriptor;

    bool operator==(const HidrawNodeInfo&) const = default;
};

// An open node. Not safe for concurrent use: one thread at a time.
class HidrawHandle {
  public:
    virtual ~HidrawHandle() = default;
    // Waits at most `timeoutMs` for one input report. Returns its length
    // (report id first when the node uses ids), 0 on time-out, −1 when the
    // node failed or went away.
    virtual int read(std::span<std::uint8_t> buffer, int timeoutMs) = 0;
    // One output report, report id first. Bytes written, or −1.
    virtual int write(std::span<const std::uint8_t> report) = 0;
    // Feature reports, report id first. Bytes read or written, or −1.
    virtual int getFeature(std::span<std::uint8_t> buffer) = 0;
    virtual int sendFeature(std::span<const std::uint8_t> report) = 0;
};

// Reports hidraw arrivals, removals and changes through a file descriptor
// that becomes readable when something happened.
class HidrawMonitor {
  public:
    virtual ~HidrawMonitor() = default;
    virtual int fd() const = 0;
    // Takes every pending event; returns how many there were.
    virtual int drain() = 0;
};

class HidrawSystem {
  public:
    virtual ~HidrawSystem() = default;
    // Null when hot-plug cannot be watched.
    virtual std::unique_ptr<HidrawMonitor> openMonitor() = 0;
    virtual std::vector<HidrawNodeInfo> enumerate(std::uint16_t vendorId,
                                                  std::uint16_t productId) = 0;
    // Null on failure, with the reason in `error` (an errno value).
    virtual std::unique_ptr<HidrawHandle> open(const std::string& path, int& error) = 0;
};

std::unique_ptr<HidrawSystem> makeLinuxHidrawSystem();

}  // namespace tavrinex::hidserv
