#pragma once
// A HID report descriptor, read only as far as routing needs: which top-level
// collections a node has and which report ids belong to each of them.

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace tavrinex::hidserv {

struct DescriptorCollection {
    std::uint16_t usagePage = 0;
    std::uint16_t usage = 0;
    // Report ids of the collection's reports, sorted, each once. Empty when
    // the descriptor uses no report ids.
    std::vector<std::uint8_t> inputReportIds;
    std::vector<std::uint8_t> outputReportIds;
    std::vector<std::uint8_t> featureReportIds;
    // The collection declares reports of this kind (with or without ids).
    bool hasInput = false;
    bool hasOutput = false;

    bool operator==(const DescriptorCollection&) const = default;
};

struct ReportDescriptor {
    // Every report of the node starts with its report id.
    bool usesReportIds = false;
    // The top-level application collections, in descriptor order.
    std::vector<DescriptorCollection> collections;

    bool operator==(const ReportDescriptor&) const = default;
};

// The kernel never hands out a longer descriptor.
inline constexpr std::size_t kMaxReportDescriptorSize = 4096;

// Parses `bytes`. Nothing when the descriptor is malformed: an item runs past
// the end, a collection is closed that was never opened or left open, the
// global stack is popped empty or nested too deep, or a report id is 0.
std::optional<ReportDescriptor> parseReportDescriptor(std::span<const std::uint8_t> bytes);

}  // namespace tavrinex::hidserv
