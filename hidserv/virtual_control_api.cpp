// The exported control functions of the virtual keyboard: each acts on the
// running virtual backend's keyboard and returns 0 when there is none.
#include <algorithm>
#include <cstring>

#include "hidserv/hidserv_virtual.h"
#include "hidserv/virtual_backend.h"

using tavrinex::hidserv::Area;
using tavrinex::hidserv::kAreaCount;
using tavrinex::hidserv::runningVirtualKeyboard;

namespace {

// The public area numbers are cast straight to Area below, so the build stops if the two lists
// drift apart; otherwise a caller asking for one area would get another.
static_assert(HIDSERV_AREA_SETTINGS == static_cast<std::uint32_t>(Area::Settings));
static_assert(HIDSERV_AREA_PROFILES == static_cast<std::uint32_t>(Area::Profiles));
static_assert(HIDSERV_AREA_DEFAULT_KEYS == static_cast<std::uint32_t>(Area::DefaultKeys));
static_assert(HIDSERV_AREA_KEY_TABLES == static_cast<std::uint32_t>(Area::KeyTables));
static_assert(HIDSERV_AREA_MACROS == static_cast<std::uint32_t>(Area::Macros));
static_assert(HIDSERV_AREA_COLOURS == static_cast<std::uint32_t>(Area::Colours));
// Fault numbers are passed on as they come, so this constant has to match the keyboard's own
// value.
static_assert(HIDSERV_FAULT_DELAY_REPLY ==
              static_cast<std::uint32_t>(tavrinex::hidserv::Fault::DelayReply));

// Copies what fits; returns the bytes copied, or the size with no buffer.
int copyOut(const std::vector<std::uint8_t>& bytes, std::uint8_t* buffer, std::uint32_t capacity) {
    // A null buffer is a size query and capacity is ignored, so a caller can ask first, allocate,
    // then call again.
    if (buffer == nullptr) {
        return static_cast<int>(bytes.size());
    }
    // With 10 bytes and a capacity of 4, the first 4 are copied and 4 is returned; the result
    // alone does not show that bytes were left out.
    const std::size_t count = std::min<std::size_t>(bytes.size(), capacity);
    std::memcpy(buffer, bytes.data(), count);
    return static_cast<int>(count);
}

}  // namespace

extern "C" {

int HidServVirtual_Reset(void) {
    // The shared pointer is held for the whole call, so the keyboard object stays alive even if
    // the backend stops on another thread meanwhile. The functions below rely on the same.
    const auto keyboard = runningVirtualKeyboard();
    if (!keyboard) {
        return 0;
    }
    keyboard->reset();
    return 1;
}

int HidServVirtual_SetLatencyUs(uint32_t microseconds) {
    const auto keyboard = runningVirtualKeyboard();
    if (!keyboard) {
        return 0;
    }
    keyboard->setLatencyUs(microseconds);
    return 1;
}

int HidServVirtual_Plug(void) {
    const auto keyboard = runningVirtualKeyboard();
    if (!keyboard) {
        return 0;
    }
    keyboard->plug();
    return 1;
}

int HidServVirtual_Unplug(void) {
    const auto keyboard = runningVirtualKeyboard();
    if (!keyboard) {
        return 0;
    }
    keyboard->unplug();
    return 1;
}

int HidServVirtual_DenyAccess(int denied) {
    const auto keyboard = runningVirtualKeyboard();
    if (!keyboard) {
        return 0;
    }
    keyboard->denyAccess(denied != 0);
    return 1;
}

// Returns 0 both with no keyboard and when the keyboard turns the press down, which the control
// protocol reports as unplugged.
int HidServVirtual_PressBankKey(void) {
    const auto keyboard = runningVirtualKeyboard();
    return keyboard && keyboard->pressBankKey() ? 1 : 0;
}

int HidServVirtual_PressLightingKey(void) {
    const auto keyboard = runningVirtualKeyboard();
    return keyboard && keyboard->pressLightingKey() ? 1 : 0;
}

int HidServVirtual_SendConsumer(uint16_t code) {
    const auto keyboard = runningVirtualKeyboard();
    return keyboard && keyboard->sendConsumer(code) ? 1 : 0;
}

// A 0 also covers a fault the keyboard refuses, for instance when its parameter is out of range.
int HidServVirtual_InjectFault(uint32_t fault, uint32_t count, uint32_t parameter) {
    const auto keyboard = runningVirtualKeyboard();
    return keyboard && keyboard->injectFault(fault, count, parameter) ? 1 : 0;
}

int HidServVirtual_InjectFaultAfter(uint32_t fault, uint32_t count, uint32_t parameter,
                                    uint32_t after) {
    const auto keyboard = runningVirtualKeyboard();
    return keyboard && keyboard->injectFault(fault, count, parameter, after) ? 1 : 0;
}

int HidServVirtual_ReadArea(uint32_t area, uint8_t* buffer, uint32_t capacity) {
    const auto keyboard = runningVirtualKeyboard();
    // The range is checked before the cast, so no number from kAreaCount up reaches the keyboard
    // as an Area.
    if (!keyboard || area >= kAreaCount) {
        return 0;
    }
    return copyOut(keyboard->readArea(static_cast<Area>(area)), buffer, capacity);
}

int HidServVirtual_WriteArea(uint32_t area, uint32_t offset, const uint8_t* data, uint32_t length) {
    const auto keyboard = runningVirtualKeyboard();
    // Null data is accepted with length 0 only, since any other length would describe bytes that
    // are not there.
    if (!keyboard || area >= kAreaCount || (data == nullptr && length > 0)) {
        return 0;
    }
    return keyboard->writeArea(static_cast<Area>(area), offset, {data, length}) ? 1 : 0;
}

// An empty payload and a missing keyboard both give 0.
int HidServVirtual_LedPayload(uint8_t* buffer, uint32_t capacity) {
    const auto keyboard = runningVirtualKeyboard();
    return keyboard ? copyOut(keyboard->ledPayload(), buffer, capacity) : 0;
}

uint32_t HidServVirtual_OutputReportCount(void) {
    const auto keyboard = runningVirtualKeyboard();
    return keyboard ? keyboard->outputReportCount() : 0;
}

int HidServVirtual_OutputReport(uint32_t index, uint8_t* buffer, uint32_t capacity) {
    const auto keyboard = runningVirtualKeyboard();
    if (!keyboard) {
        return 0;
    }
    const auto report = keyboard->outputReport(index);
    // No report under this index gives 0, as an absent keyboard does.
    if (!report) {
        return 0;
    }
    // copyOut() takes a vector, so the report is copied into a temporary one that lives until the
    // call returns.
    return copyOut({report->begin(), report->end()}, buffer, capacity);
}

int HidServVirtual_ClearLog(void) {
    const auto keyboard = runningVirtualKeyboard();
    if (!keyboard) {
        return 0;
    }
    keyboard->clearLog();
    return 1;
}

}  // extern "C"
