/*
 * Runs the sysfs helpers against temporary folders laid out like sysfs, so no real device is
 * needed. A node path is first reduced to a bare name, and that name then selects the descriptor
 * file below a given root. Bad names, missing files and oversized files yield an empty or absent
 * result.
 */
#include "hidserv/hidraw_sysfs.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "hidserv/report_descriptor.h"
#include "support/temp_folder.h"

namespace tavrinex::hidserv {
namespace {

TEST(HidrawSysfsTest, OnlyHidrawNodeNamesAreAccepted) {
    struct Case {
        std::string path;
        std::string name;
    };
    // Only /dev/hidraw followed by digits passes, and the digits are limited too: three are
    // accepted, ten are refused.
    const std::vector<Case> cases = {
        {"/dev/hidraw5", "hidraw5"},
        {"/dev/hidraw123", "hidraw123"},
        {"/dev/hidraw", ""},
        {"/dev/hidrawx", ""},
        {"/dev/hidraw5/../../etc", ""},
        {"/dev/../sys/hidraw1", ""},
        {"hidraw1", ""},
        {"/dev/hidraw1234567890", ""},
        {"", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(hidrawName(c.path), c.name);
    }
}

TEST(HidrawSysfsTest, FilesAreReadUpToTheLimitOnly) {
    const testing::TempFolder folder;
    const std::string exact = folder.write("exact", std::string(16, 'x')).string();
    const std::string longer = folder.write("longer", std::string(17, 'x')).string();
    EXPECT_EQ(readFileUpTo(exact, 16), std::vector<std::uint8_t>(16, 'x'));
    // A file one byte over the limit gives no value at all, not its first 16 bytes.
    EXPECT_EQ(readFileUpTo(longer, 16), std::nullopt);
    EXPECT_EQ(readFileUpTo((folder / "missing").string(), 16), std::nullopt);
}

TEST(HidrawSysfsTest, ReportDescriptorComesFromTheNodesDeviceFolder) {
    const testing::TempFolder sysfs;
    sysfs.write("class/hidraw/hidraw3/device/report_descriptor", std::string("\x05\x0C\xC0", 3));
    sysfs.write("class/hidraw/hidraw4/device/report_descriptor",
                std::string(kMaxReportDescriptorSize + 1, '\0'));
    // From class/hidraw, the name ../../x leads to this existing file, so the empty result below
    // must come from refusing the name, not from a missing file.
    sysfs.write("x/device/report_descriptor", "secret");
    const std::string root = sysfs.path().string();
    EXPECT_EQ(readReportDescriptor("hidraw3", root), (std::vector<std::uint8_t>{0x05, 0x0C, 0xC0}));
    EXPECT_TRUE(readReportDescriptor("hidraw4", root).empty());
    EXPECT_TRUE(readReportDescriptor("hidraw9", root).empty());
    EXPECT_TRUE(readReportDescriptor("../../x", root).empty());
}

}  // namespace
}  // namespace tavrinex::hidserv
