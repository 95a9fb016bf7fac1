#include "gadget_descriptors.h"

namespace tavrinex::gadget {
namespace {

using Bytes = std::vector<std::uint8_t>;

// Vendor page 0xFF1C, usage 0x92: report id 4, 63 data bytes each way, so
// that a frame with its report id is 64 bytes.
const Bytes kControl = {
    0x06, 0x1C, 0xFF,  // Usage Page (0xFF1C)
    0x09, 0x92,        // Usage (0x92)
    0xA1, 0x01,        // Collection (Application)
    0x85, 0x04,        //   Report ID (4)
    0x15, 0x00,        //   Logical Minimum (0)
    0x26, 0xFF, 0x00,  //   Logical Maximum (255)
    0x75, 0x08,        //   Report Size (8)
    0x95, 0x3F,        //   Report Count (63)
    0x09, 0x01,        //   Usage (1)
    0x81, 0x02,        //   Input (Data, Variable, Absolute)
    0x09, 0x02,        //   Usage (2)
    0x91, 0x02,        //   Output (Data, Variable, Absolute)
    0xC0,              // End Collection
};

// Consumer Control: report id 2, one 16-bit usage code.
const Bytes kConsumer = {
    0x05, 0x0C,        // Usage Page (Consumer)
    0x09, 0x01,        // Usage (Consumer Control)
    0xA1, 0x01,        // Collection (Application)
    0x85, 0x02,        //   Report ID (2)
    0x15, 0x00,        //   Logical Minimum (0)
    0x26, 0xFF, 0x1F,  //   Logical Maximum (0x1FFF)
    0x19, 0x00,        //   Usage Minimum (0)
    0x2A, 0xFF, 0x1F,  //   Usage Maximum (0x1FFF)
    0x75, 0x10,        //   Report Size (16)
    0x95, 0x01,        //   Report Count (1)
    0x81, 0x00,        //   Input (Data, Array, Absolute)
    0xC0,              // End Collection
};

// LED page, usage 0x89: report id 5, one output byte (the G-key bank).
const Bytes kLed = {
    0x05, 0x08,        // Usage Page (LEDs)
    0x09, 0x89,        // Usage (0x89)
    0xA1, 0x01,        // Collection (Application)
    0x85, 0x05,        //   Report ID (5)
    0x15, 0x00,        //   Logical Minimum (0)
    0x26, 0xFF, 0x00,  //   Logical Maximum (255)
    0x75, 0x08,        //   Report Size (8)
    0x95, 0x01,        //   Report Count (1)
    0x09, 0x89,        //   Usage (0x89)
    0x91, 0x02,        //   Output (Data, Variable, Absolute)
    0xC0,              // End Collection
};

// The boot keyboard of the HID class definition, without report ids.
const Bytes kBootKeyboard = {
    0x05, 0x01, 0x09, 0x06, 0xA1, 0x01, 0x05, 0x07, 0x19, 0xE0, 0x29, 0xE7, 0x15, 0x00, 0x25, 0x01,
    0x75, 0x01, 0x95, 0x08, 0x81, 0x02, 0x95, 0x01, 0x75, 0x08, 0x81, 0x01, 0x95, 0x05, 0x75, 0x01,
    0x05, 0x08, 0x19, 0x01, 0x29, 0x05, 0x91, 0x02, 0x95, 0x01, 0x75, 0x03, 0x91, 0x01, 0x95, 0x06,
    0x75, 0x08, 0x15, 0x00, 0x25, 0x65, 0x05, 0x07, 0x19, 0x00, 0x29, 0x65, 0x81, 0x00, 0xC0,
};

constexpr unsigned bit(Carries c) {
    return static_cast<unsigned>(c);
}

Bytes joined(const Bytes& a, const Bytes& b) {
    Bytes all = a;
    all.insert(all.end(), b.begin(), b.end());
    return all;
}

}  // namespace

std::vector<HidFunction> functionsFor(Layout layout) {
    std::vector<HidFunction> functions;
    if (layout == Layout::Single) {
        functions.push_back({"control",
                             bit(Carries::Control) | bit(Carries::Consumer) | bit(Carries::Led), 0,
                             0, 64, joined(joined(kControl, kConsumer), kLed)});
        return functions;
    }
    functions.push_back({"kbd", 0, 1, 1, 8, kBootKeyboard});
    if (layout == Layout::Split) {
        functions.push_back({"control", bit(Carries::Control), 0, 0, 64, kControl});
        functions.push_back({"consumer", bit(Carries::Consumer), 0, 0, 3, kConsumer});
    } else {
        functions.push_back({"control", bit(Carries::Control) | bit(Carries::Consumer), 0, 0, 64,
                             joined(kControl, kConsumer)});
    }
    functions.push_back({"led", bit(Carries::Led), 0, 0, 2, kLed});
    return functions;
}

}  // namespace tavrinex::gadget
