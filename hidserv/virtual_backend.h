#pragma once
// The virtual backend: one virtual keyboard, its control socket, and the
// record of which virtual keyboard the control functions act on.

#include <memory>

#include "hidserv/virtual_keyboard.h"

namespace tavrinex::hidserv {

// The keyboard's settings from the environment: HIDSERV_VIRTUAL_STATE (or
// the default state file) and HIDSERV_VIRTUAL_LATENCY_US (default 1000).
VirtualKeyboard::Options virtualKeyboardOptionsFromEnvironment();

// The keyboard of the most recently started virtual backend that has not
// stopped; nullptr when none runs.
std::shared_ptr<VirtualKeyboard> runningVirtualKeyboard();

}  // namespace tavrinex::hidserv
