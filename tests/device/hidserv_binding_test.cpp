/*
 * Tries to bind three unusable libraries in turn, one that is missing, one that lacks an entry
 * point and one whose initialisation fails, and checks the reason reported for each.
 */
#include "device/hidserv_binding.h"

#include <gtest/gtest.h>

namespace tavrinex::device {
namespace {

TEST(HidServBinding, ReportsWhyTheLibraryCannotBeUsed) {
    const std::filesystem::path fixtures = TAVRINEX_TEST_FIXTURE_DIR;
    struct Case {
        std::filesystem::path library;
        BindResult result;
        const char* detail;
    };
    const Case cases[] = {
        {fixtures / "no-such-library.so", BindResult::LibraryMissing, ""},
        {fixtures / "libhidserv_incomplete.so", BindResult::EntryPointMissing,
         "RequestStatusSetFeature"},
        {fixtures / "libhidserv_init_fails.so", BindResult::InitFailed, "Init"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.library);
        const BindOutcome outcome = bindHidServ(c.library);
        EXPECT_EQ(outcome.result, c.result);
        if (c.detail[0] != '\0') {
            EXPECT_EQ(outcome.detail, c.detail);
        }
        // Each failed attempt has to leave no binding behind, however far it got, so the next case
        // starts from the same state.
        EXPECT_EQ(hidServ(), nullptr);
    }
    EXPECT_EQ(hidServLibraryPath("/opt/t"), "/opt/t/libhidserv.so");
}

}  // namespace
}  // namespace tavrinex::device
