#pragma once
// The hidraw backend: the keyboard's hidraw nodes, found with hidapi and
// kept current by a udev monitor.
//
// Devices are counted, not nodes: deviceCount(collection) is the number of
// distinct physical devices (HidrawNodeInfo::deviceKey, the USB device in
// sysfs) with at least one open node that has the collection. A keyboard
// whose collections sit on two nodes, or share one, counts once for each of
// them. A node that cannot be opened is not counted: the program could not
// reach the keyboard through it.

#include <memory>

#include "hidserv/backend.h"
#include "hidserv/hidraw_system.h"

namespace tavrinex::hidserv {

inline constexpr std::uint16_t kKeyboardVendorId = 0x0C45;
inline constexpr std::uint16_t kKeyboardProductId = 0x5004;

struct HidrawOptions {
    // How long a reader waits for a report before it looks whether it
    // should stop; bounds how long stop() takes.
    int readTimeoutMs = 50;
};

std::unique_ptr<Backend> makeHidrawBackend(std::unique_ptr<HidrawSystem> system,
                                           HidrawOptions options = {});

}  // namespace tavrinex::hidserv
