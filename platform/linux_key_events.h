#pragma once
// Linux key events as the Windows key messages the key tables understand:
// the virtual-key code and the set-1 scan code with the E0 flag in bit 8.

#include <cstdint>

namespace tavrinex::platform {

struct WindowsKey {
    std::uint8_t vk = 0;         // 0 when the key has none
    std::uint16_t scanCode = 0;  // set-1 make code, bit 8 = E0 prefix; 0 when none
};

// A Linux input event code (evdev KEY_*; under X11 and Wayland the native
// scan code of a key event is this code + 8). The numeric pad's virtual
// keys follow Num Lock.
WindowsKey windowsKeyFromEvdev(std::uint16_t evdevCode, bool numLock);

// The lParam of a Windows key message for a scan code: bits 16–23 the make
// code, bit 24 the extended flag.
std::uint32_t keyMessageLParam(std::uint16_t scanCode);

}  // namespace tavrinex::platform
