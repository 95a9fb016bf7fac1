#pragma once
// The program's device layer bound to the real libhidserv.so from the build,
// running its virtual keyboard with no latency.

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "device/report_frame.h"
#include "hidserv/hidserv_virtual.h"

namespace tavrinex::testing {

// The virtual keyboard's control functions, looked up in the library.
struct VirtualControls {
    decltype(&HidServVirtual_Reset) reset = nullptr;
    decltype(&HidServVirtual_SetLatencyUs) setLatencyUs = nullptr;
    decltype(&HidServVirtual_Plug) plug = nullptr;
    decltype(&HidServVirtual_Unplug) unplug = nullptr;
    decltype(&HidServVirtual_PressBankKey) pressBankKey = nullptr;
    decltype(&HidServVirtual_SendConsumer) sendConsumer = nullptr;
    decltype(&HidServVirtual_InjectFault) injectFault = nullptr;
    decltype(&HidServVirtual_InjectFaultAfter) injectFaultAfter = nullptr;
    decltype(&HidServVirtual_ReadArea) readArea = nullptr;
    decltype(&HidServVirtual_WriteArea) writeArea = nullptr;
    decltype(&HidServVirtual_LedPayload) ledPayload = nullptr;
    decltype(&HidServVirtual_OutputReportCount) outputReportCount = nullptr;
    decltype(&HidServVirtual_OutputReport) outputReport = nullptr;
    decltype(&HidServVirtual_ClearLog) clearLog = nullptr;
};

class VirtualKeyboardTest : public ::testing::Test {
  protected:
    static void SetUpTestSuite();
    void SetUp() override;

    static const VirtualControls& keyboard() { return controls_; }

    // Control reports the keyboard received since the test began.
    static std::vector<device::ReportFrame> sentReports();
    static std::vector<std::uint8_t> area(std::uint32_t area);

  private:
    static VirtualControls controls_;
};

}  // namespace tavrinex::testing
