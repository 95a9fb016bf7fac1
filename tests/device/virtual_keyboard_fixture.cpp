/*
 * Binds the device layer to the built hidserv library once per suite, then brings the virtual
 * keyboard and the process state back to a known start before each test. The suite setup must
 * succeed first: it fills the static table of control pointers through which the per-test setup
 * and both helpers call. The helpers turn the library's count-and-copy calls into vectors that
 * tests can compare.
 */
#include "device/virtual_keyboard_fixture.h"

#include <stdlib.h>

#include "app/app_shared.h"
#include "device/device_events.h"
#include "device/hidserv_binding.h"
#include "device/transport.h"
#include "support/process_state.h"

namespace tavrinex::testing {

VirtualControls VirtualKeyboardTest::controls_;

namespace {

template <typename Function>
void lookUp(const char* name, Function& function) {
    function = reinterpret_cast<Function>(device::hidServSymbol(name));
    // A fatal assertion returns from lookUp only, so the suite setup goes on and reports each
    // missing name.
    ASSERT_NE(function, nullptr) << name;
}

}  // namespace

void VirtualKeyboardTest::SetUpTestSuite() {
    ::setenv("HIDSERV_BACKEND", "virtual", 1);
    ::setenv("HIDSERV_VIRTUAL_LATENCY_US", "0", 1);
    const device::BindOutcome outcome =
        device::bindHidServ(device::hidServLibraryPath(TAVRINEX_BIN_DIR));
    ASSERT_EQ(outcome.result, device::BindResult::Bound) << outcome.detail;
    device::SubscribeConsumer();
    device::SubscribeControl();
    lookUp("HidServVirtual_Reset", controls_.reset);
    lookUp("HidServVirtual_SetLatencyUs", controls_.setLatencyUs);
    lookUp("HidServVirtual_Plug", controls_.plug);
    lookUp("HidServVirtual_Unplug", controls_.unplug);
    lookUp("HidServVirtual_PressBankKey", controls_.pressBankKey);
    lookUp("HidServVirtual_SendConsumer", controls_.sendConsumer);
    lookUp("HidServVirtual_InjectFault", controls_.injectFault);
    lookUp("HidServVirtual_InjectFaultAfter", controls_.injectFaultAfter);
    lookUp("HidServVirtual_ReadArea", controls_.readArea);
    lookUp("HidServVirtual_WriteArea", controls_.writeArea);
    lookUp("HidServVirtual_LedPayload", controls_.ledPayload);
    lookUp("HidServVirtual_OutputReportCount", controls_.outputReportCount);
    lookUp("HidServVirtual_OutputReport", controls_.outputReport);
    lookUp("HidServVirtual_ClearLog", controls_.clearLog);
}

void VirtualKeyboardTest::SetUp() {
    // After a failed bind the table is still null; this ends the setup before a call through a
    // null pointer.
    ASSERT_NE(controls_.reset, nullptr);
    ASSERT_EQ(controls_.reset(), 1);
    controls_.setLatencyUs(0);
    controls_.clearLog();
    resetProcessState();
    // Short waits: a dropped reply costs 100 ms here instead of a second.
    device::setTransportTimings({std::chrono::milliseconds(100), std::chrono::milliseconds(1),
                                 std::chrono::milliseconds(101)});
}

std::vector<device::ReportFrame> VirtualKeyboardTest::sentReports() {
    std::vector<device::ReportFrame> reports;
    const std::uint32_t count = controls_.outputReportCount();
    for (std::uint32_t i = 0; i < count; ++i) {
        device::ReportFrame frame{};
        // A report whose call gives zero or less is skipped, so the result can be shorter than
        // count.
        if (controls_.outputReport(i, frame.data(), frame.size()) > 0) {
            reports.push_back(frame);
        }
    }
    return reports;
}

std::vector<std::uint8_t> VirtualKeyboardTest::area(std::uint32_t which) {
    // A null buffer with size 0 asks for the size alone; a negative answer yields an empty vector.
    const int size = controls_.readArea(which, nullptr, 0);
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(size > 0 ? size : 0));
    controls_.readArea(which, bytes.data(), static_cast<std::uint32_t>(bytes.size()));
    return bytes;
}

}  // namespace tavrinex::testing
