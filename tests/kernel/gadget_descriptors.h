#pragma once
// The report descriptors and interface layouts of the test keyboard that
// tavrinex-gadget builds on a USB device controller: the collections the
// program selects (control, consumer, LED) and a boot keyboard, as a real
// keyboard of this kind presents them.

#include <cstdint>
#include <string>
#include <vector>

namespace tavrinex::gadget {

// What one HID function (one USB interface) carries.
enum class Carries : unsigned {
    Control = 1,
    Consumer = 2,
    Led = 4,
};

struct HidFunction {
    std::string name;      // the configfs function name after "hid."
    unsigned carries = 0;  // Carries bits; 0 for the boot keyboard
    std::uint8_t subclass = 0;
    std::uint8_t protocol = 0;
    std::uint16_t reportLength = 0;  // longest report, report id included
    std::vector<std::uint8_t> descriptor;
};

enum class Layout {
    // Boot keyboard, control, consumer and LED each on an interface of its own.
    Split,
    // Boot keyboard, control + consumer on one interface told apart by
    // report id, LED on its own.
    Shared,
    // Control, consumer and LED on one interface, nothing else. The kernel
    // has four HID gadget functions in all, so a second keyboard beside a
    // Shared one must make do with one.
    Single,
};

std::vector<HidFunction> functionsFor(Layout layout);

}  // namespace tavrinex::gadget
