/*
 * Builds a ReportRouting from a hand-made ReportDescriptor and checks which Collection, if any,
 * each report is sent to. With report ids in use, the first byte of the report picks the
 * collection; without them that byte is plain data and the first collection with input takes the
 * report. An unknown id or an empty report goes nowhere.
 */
#include "hidserv/hidraw_routing.h"

#include <gtest/gtest.h>

#include <optional>
#include <vector>

namespace tavrinex::hidserv {
namespace {

constexpr Collection kControl{0x0C45, 0x5004, 0xFF1C, 0x0092};
constexpr Collection kConsumer{0x0C45, 0x5004, 0x000C, 0x0001};

// The vendor and product ids of c are not carried over; the routing gets them through its
// constructor and puts them into its answer.
DescriptorCollection entry(const Collection& c, std::vector<std::uint8_t> inputIds,
                           bool hasInput = true) {
    DescriptorCollection d;
    d.usagePage = c.usagePage;
    d.usage = c.usage;
    d.inputReportIds = std::move(inputIds);
    d.hasInput = hasInput;
    return d;
}

TEST(HidrawRoutingTest, ReportsGoToTheCollectionOfTheirReportId) {
    const ReportDescriptor withIds{
        true, {entry(kConsumer, {3}), entry(kControl, {4}), entry(kConsumer, {4, 9})}};
    // The first collection has no input, so routing must pass over it and answer kConsumer.
    const ReportDescriptor withoutIds{
        false, {entry({0, 0, 0x0008, 0x0089}, {}, false), entry(kConsumer, {})}};
    struct Case {
        const char* name;
        const ReportDescriptor& descriptor;
        std::vector<std::uint8_t> report;
        std::optional<Collection> expected;
    };
    const std::vector<Case> cases = {
        {"command reply, id 4", withIds, {0x04, 0xAA, 0xBB}, kControl},
        {"consumer report, id 3", withIds, {0x03, 0xFF, 0x02}, kConsumer},
        {"an id two collections declare goes to the first", withIds, {0x04}, kControl},
        {"an id declared later still routes", withIds, {0x09, 0x00}, kConsumer},
        {"unknown id", withIds, {0x05, 0x00}, std::nullopt},
        {"empty report", withIds, {}, std::nullopt},
        {"no ids: the first collection with input", withoutIds, {0x04, 0x00}, kConsumer},
        {"no ids, empty report", withoutIds, {}, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const ReportRouting routing(c.descriptor, 0x0C45, 0x5004);
        EXPECT_EQ(routing.usesReportIds(), c.descriptor.usesReportIds);
        EXPECT_EQ(routing.route(c.report), c.expected);
    }
    // A default-built routing has no collections, so even a report with an id finds no match.
    EXPECT_EQ(ReportRouting().route(std::vector<std::uint8_t>{0x04}), std::nullopt);
}

}  // namespace
}  // namespace tavrinex::hidserv
