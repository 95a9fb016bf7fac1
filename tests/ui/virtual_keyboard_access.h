/*
 * Resolves the virtual keyboard's control functions by name at run time into typed function
 * pointers, so that tests can call them without linking against them. Making the struct does the
 * lookups, complete() then tells whether the needed ones were found, and area() builds on one of
 * them to copy out a memory area.
 */
#pragma once
// The virtual keyboard's control functions for the window tests, looked up
// in the bound HID service library (make one after binding it).

#include <cstdint>
#include <vector>

#include "device/hidserv_binding.h"
#include "hidserv/hidserv_virtual.h"

namespace tavrinex::testing {

// The cast is unchecked: Function must be the exact pointer type of the named symbol.
template <typename Function>
Function virtualControl(const char* name) {
    return reinterpret_cast<Function>(device::hidServSymbol(name));
}

struct VirtualKeyboardAccess {
// The declared function gives both the pointer type and, through #name, the string to look up, so
// the two cannot drift apart. decltype does not evaluate its operand, so no link to the function
// is needed.
#define TAVRINEX_VIRTUAL_CONTROL(member, name) \
    decltype(&name) member = virtualControl<decltype(&name)>(#name)
    TAVRINEX_VIRTUAL_CONTROL(reset, HidServVirtual_Reset);
    TAVRINEX_VIRTUAL_CONTROL(plug, HidServVirtual_Plug);
    TAVRINEX_VIRTUAL_CONTROL(unplug, HidServVirtual_Unplug);
    TAVRINEX_VIRTUAL_CONTROL(pressBankKey, HidServVirtual_PressBankKey);
    TAVRINEX_VIRTUAL_CONTROL(denyAccess, HidServVirtual_DenyAccess);
    TAVRINEX_VIRTUAL_CONTROL(sendConsumer, HidServVirtual_SendConsumer);
    TAVRINEX_VIRTUAL_CONTROL(readArea, HidServVirtual_ReadArea);
    TAVRINEX_VIRTUAL_CONTROL(writeArea, HidServVirtual_WriteArea);
    TAVRINEX_VIRTUAL_CONTROL(ledPayload, HidServVirtual_LedPayload);
    TAVRINEX_VIRTUAL_CONTROL(outputReportCount, HidServVirtual_OutputReportCount);
    TAVRINEX_VIRTUAL_CONTROL(outputReport, HidServVirtual_OutputReport);
    TAVRINEX_VIRTUAL_CONTROL(clearLog, HidServVirtual_ClearLog);
    TAVRINEX_VIRTUAL_CONTROL(injectFaultAfter, HidServVirtual_InjectFaultAfter);
#undef TAVRINEX_VIRTUAL_CONTROL

    bool complete() const {
        return reset && plug && unplug && pressBankKey && sendConsumer && readArea && writeArea &&
               ledPayload && outputReportCount && outputReport && clearLog && injectFaultAfter;
    }
    // The bytes of one memory area (HIDSERV_AREA_…).
    std::vector<std::uint8_t> area(std::uint32_t which) const {
        // The first call, without a buffer, asks for the size, and the second fills a buffer of
        // that size. A size of zero or less gives an empty vector.
        const int size = readArea(which, nullptr, 0);
        std::vector<std::uint8_t> bytes(static_cast<std::size_t>(size > 0 ? size : 0));
        readArea(which, bytes.data(), static_cast<std::uint32_t>(bytes.size()));
        return bytes;
    }
};

}  // namespace tavrinex::testing
