#include "hidserv/report_descriptor.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <initializer_list>
#include <random>
#include <vector>

namespace tavrinex::hidserv {
namespace {

using Bytes = std::vector<std::uint8_t>;

Bytes join(std::initializer_list<Bytes> parts) {
    Bytes all;
    for (const Bytes& part : parts) {
        all.insert(all.end(), part.begin(), part.end());
    }
    return all;
}

// A keyboard interface with three top-level collections, as one hidraw node
// would carry them.
const Bytes kConsumerBlock = {
    0x05, 0x0C,        // usage page: consumer
    0x09, 0x01,        // usage: consumer control
    0xA1, 0x01,        // collection: application
    0x85, 0x03,        //   report id 3
    0x15, 0x00,        //   logical minimum 0
    0x26, 0xFF, 0x0F,  //   logical maximum 0x0FFF
    0x19, 0x00,        //   usage minimum 0
    0x2A, 0xFF, 0x0F,  //   usage maximum 0x0FFF
    0x75, 0x10,        //   report size 16
    0x95, 0x01,        //   report count 1
    0x81, 0x00,        //   input (data, array)
    0xC0,              // end collection
};
const Bytes kControlBlock = {
    0x06, 0x1C, 0xFF,  // usage page: 0xFF1C (vendor)
    0x09, 0x92,        // usage 0x92
    0xA1, 0x01,        // collection: application
    0x85, 0x04,        //   report id 4
    0x15, 0x00,        //   logical minimum 0
    0x26, 0xFF, 0x00,  //   logical maximum 255
    0x75, 0x08,        //   report size 8
    0x95, 0x3F,        //   report count 63
    0x09, 0x01,        //   usage 1
    0x81, 0x02,        //   input
    0x09, 0x01,        //   usage 1
    0x91, 0x02,        //   output
    0x85, 0x06,        //   report id 6
    0x09, 0x02,        //   usage 2
    0xB1, 0x02,        //   feature
    0xC0,              // end collection
};
const Bytes kLedBlock = {
    0x05, 0x08,  // usage page: LED
    0x09, 0x89,  // usage 0x89
    0xA1, 0x01,  // collection: application
    0x85, 0x05,  //   report id 5
    0x75, 0x08,  //   report size 8
    0x95, 0x01,  //   report count 1
    0x09, 0x01,  //   usage 1
    0x91, 0x02,  //   output
    0xC0,        // end collection
};

// A boot keyboard: one collection, no report ids. The LED usage page set
// inside the collection must not change the collection's own page.
const Bytes kBootKeyboard = {
    0x05, 0x01, 0x09, 0x06, 0xA1, 0x01,                    // generic desktop / keyboard
    0x05, 0x07, 0x19, 0xE0, 0x29, 0xE7, 0x15, 0x00, 0x25,  //
    0x01, 0x75, 0x01, 0x95, 0x08, 0x81, 0x02,              // modifiers
    0x95, 0x05, 0x75, 0x01, 0x05, 0x08, 0x19, 0x01, 0x29,  //
    0x05, 0x91, 0x02,                                      // LEDs (output)
    0x95, 0x06, 0x75, 0x08, 0x15, 0x00, 0x25, 0x65, 0x05,  //
    0x07, 0x19, 0x00, 0x29, 0x65, 0x81, 0x00,              // key array
    0xC0,
};

DescriptorCollection collection(std::uint16_t page, std::uint16_t usage, Bytes in, Bytes out,
                                Bytes feature) {
    DescriptorCollection c;
    c.usagePage = page;
    c.usage = usage;
    c.hasInput = !in.empty();
    c.hasOutput = !out.empty();
    c.inputReportIds = std::move(in);
    c.outputReportIds = std::move(out);
    c.featureReportIds = std::move(feature);
    return c;
}

TEST(ReportDescriptorTest, SharedNodeListsEachTopLevelCollectionWithItsReportIds) {
    const auto parsed = parseReportDescriptor(join({kConsumerBlock, kControlBlock, kLedBlock}));
    ASSERT_TRUE(parsed.has_value());
    EXPECT_TRUE(parsed->usesReportIds);
    const std::vector<DescriptorCollection> expected = {
        collection(0x000C, 0x0001, {3}, {}, {}),
        collection(0xFF1C, 0x0092, {4}, {4}, {6}),
        collection(0x0008, 0x0089, {}, {5}, {}),
    };
    EXPECT_EQ(parsed->collections, expected);
}

TEST(ReportDescriptorTest, WithoutReportIdsTheOneCollectionOwnsItsReports) {
    const auto parsed = parseReportDescriptor(kBootKeyboard);
    ASSERT_TRUE(parsed.has_value());
    EXPECT_FALSE(parsed->usesReportIds);
    ASSERT_EQ(parsed->collections.size(), 1u);
    const DescriptorCollection& keyboard = parsed->collections[0];
    EXPECT_EQ(keyboard.usagePage, 0x0001);
    EXPECT_EQ(keyboard.usage, 0x0006);
    EXPECT_TRUE(keyboard.hasInput);
    EXPECT_TRUE(keyboard.hasOutput);
    EXPECT_TRUE(keyboard.inputReportIds.empty());
}

TEST(ReportDescriptorTest, ReportsInNestedCollectionsBelongToTheirTopLevelCollection) {
    const Bytes nested = {
        0x05, 0x01, 0x09, 0x02, 0xA1, 0x01,  // generic desktop / mouse, application
        0x85, 0x07,                          //   report id 7
        0x09, 0x01, 0xA1, 0x00,              //   pointer, physical collection
        0x05, 0x0C, 0x09, 0x01, 0xA1, 0x01,  //     an application collection, nested
        0x85, 0x08,                          //       report id 8
        0x75, 0x08, 0x95, 0x01, 0x81, 0x02,  //       input
        0xC0,                                //     end
        0xC0,                                //   end
        0x85, 0x09, 0x81, 0x02,              //   input, report id 9
        0xC0,                                // end
    };
    const auto parsed = parseReportDescriptor(nested);
    ASSERT_TRUE(parsed.has_value());
    ASSERT_EQ(parsed->collections.size(), 1u);
    EXPECT_EQ(parsed->collections[0], collection(0x0001, 0x0002, {8, 9}, {}, {}));
}

TEST(ReportDescriptorTest, GlobalStateAndItemFormsFollowTheItemRules) {
    struct Case {
        const char* name;
        Bytes bytes;
        std::vector<DescriptorCollection> expected;
    };
    const std::vector<Case> cases = {
        {"a four-byte usage carries its own page",
         {0x05, 0x01, 0x0B, 0x01, 0x00, 0x0C, 0x00, 0xA1, 0x01, 0x85, 0x02, 0x81, 0x02, 0xC0},
         {collection(0x000C, 0x0001, {2}, {}, {})}},
        {"pop restores the report id and usage page pushed",
         {0x05, 0x0C, 0x85, 0x02, 0xA4, 0x06, 0x1C, 0xFF, 0x85, 0x03, 0xB4,  //
          0x09, 0x01, 0xA1, 0x01, 0x81, 0x02, 0xC0},
         {collection(0x000C, 0x0001, {2}, {}, {})}},
        {"long items are skipped whole",
         {0xFE, 0x02, 0x10, 0xA1, 0x01,  // long item whose data looks like a collection
          0x05, 0x0C, 0x09, 0x01, 0xA1, 0x01, 0x85, 0x02, 0x81, 0x02, 0xC0},
         {collection(0x000C, 0x0001, {2}, {}, {})}},
        {"reports outside an application collection belong to none",
         {0x85, 0x02, 0x81, 0x02,                          // before any collection
          0x05, 0x01, 0x09, 0x01, 0xA1, 0x00, 0x81, 0x02,  // top-level physical
          0xC0, 0x09, 0x06, 0xA1, 0x01, 0x85, 0x03, 0x81, 0x02, 0xC0},
         {collection(0x0001, 0x0006, {3}, {}, {})}},
        {"a report declared before the first report id is not listed",
         {0x05, 0x0C, 0x09, 0x01, 0xA1, 0x01, 0x81, 0x02, 0x85, 0x02, 0x81, 0x02, 0xC0},
         {collection(0x000C, 0x0001, {2}, {}, {})}},
        {"the collection takes the first usage; reserved items are ignored",
         {0x05, 0x0C, 0x09, 0x01, 0x09, 0x05, 0xFC, 0xA1, 0x01, 0x85, 0x02, 0x81, 0x02, 0xC0},
         {collection(0x000C, 0x0001, {2}, {}, {})}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto parsed = parseReportDescriptor(c.bytes);
        ASSERT_TRUE(parsed.has_value());
        EXPECT_EQ(parsed->collections, c.expected);
    }
}

TEST(ReportDescriptorTest, MalformedDescriptorsAreRefused) {
    struct Case {
        const char* name;
        Bytes bytes;
    };
    Bytes tooDeep;
    for (int i = 0; i < 65; ++i) {
        tooDeep.insert(tooDeep.end(), {0xA1, 0x02});
    }
    tooDeep.insert(tooDeep.end(), 65, 0xC0);
    Bytes pushedTooOften(17, 0xA4);
    const std::vector<Case> cases = {
        {"item data runs past the end", {0x05, 0x0C, 0x26, 0xFF}},
        {"four-byte item cut short", {0x0B, 0x01, 0x00, 0x0C}},
        {"long item header cut short", {0xFE, 0x05}},
        {"long item data runs past the end", {0xFE, 0x05, 0x10, 0x00, 0x00}},
        {"collection closed that was never opened", {0xC0}},
        {"collection left open", {0x05, 0x0C, 0x09, 0x01, 0xA1, 0x01, 0x81, 0x02}},
        {"pop without push", {0xB4}},
        {"global stack nested too deep", pushedTooOften},
        {"collections nested too deep", tooDeep},
        {"report id 0", {0xA1, 0x01, 0x85, 0x00, 0x81, 0x02, 0xC0}},
        {"report id above 255", {0xA1, 0x01, 0x86, 0x00, 0x01, 0x81, 0x02, 0xC0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_FALSE(parseReportDescriptor(c.bytes).has_value());
    }
}

TEST(ReportDescriptorTest, EveryTruncationIsRefusedUnlessItEndsOutsideEveryCollection) {
    const Bytes full = join({kConsumerBlock, kControlBlock, kLedBlock});
    // A prefix stands when it ends on an item boundary with no collection
    // open: at the start of each block, after its usage page, after its
    // usage, and at the very end.
    std::vector<std::size_t> boundaries;
    std::size_t start = 0;
    for (const auto& [block, usagePageSize] :
         {std::pair{&kConsumerBlock, 2u}, {&kControlBlock, 3u}, {&kLedBlock, 2u}}) {
        boundaries.insert(boundaries.end(),
                          {start, start + usagePageSize, start + usagePageSize + 2});
        start += block->size();
    }
    boundaries.push_back(full.size());
    for (std::size_t length = 0; length <= full.size(); ++length) {
        SCOPED_TRACE(length);
        // An exact-size copy, so a read past the end is a heap overflow the
        // sanitizer build reports.
        const Bytes prefix(full.begin(), full.begin() + static_cast<std::ptrdiff_t>(length));
        const bool boundary =
            std::find(boundaries.begin(), boundaries.end(), length) != boundaries.end();
        EXPECT_EQ(parseReportDescriptor(prefix).has_value(), boundary);
    }
}

TEST(ReportDescriptorTest, RandomBytesNeverReadPastTheEnd) {
    std::mt19937 random(20240611);
    for (int round = 0; round < 20000; ++round) {
        Bytes bytes(random() % 48);
        for (auto& byte : bytes) {
            byte = static_cast<std::uint8_t>(random());
        }
        const auto parsed = parseReportDescriptor(bytes);
        if (parsed) {
            // Every collection needs at least a collection and an end item.
            EXPECT_LE(parsed->collections.size() * 2, bytes.size());
        }
    }
}

}  // namespace
}  // namespace tavrinex::hidserv
