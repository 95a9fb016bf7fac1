#pragma once
// Which collection of a node an input report belongs to. One hidraw node
// carries the reports of every collection of its USB interface; the report
// id tells them apart.

#include <array>
#include <cstdint>
#include <optional>
#include <span>

#include "hidserv/backend.h"
#include "hidserv/report_descriptor.h"

namespace tavrinex::hidserv {

class ReportRouting {
  public:
    // Routes nothing.
    ReportRouting() = default;
    // From the node's descriptor: each input report id goes to the top-level
    // collection that declares it (the first one when two do). Without
    // report ids every report goes to the first collection with input
    // reports.
    ReportRouting(const ReportDescriptor& descriptor, std::uint16_t vendorId,
                  std::uint16_t productId);

    bool usesReportIds() const { return usesReportIds_; }
    // The collection `report` belongs to; nothing for an empty report or an
    // id no collection declares.
    std::optional<Collection> route(std::span<const std::uint8_t> report) const;

  private:
    bool usesReportIds_ = false;
    std::array<std::optional<Collection>, 256> byId_{};
    std::optional<Collection> single_;
};

}  // namespace tavrinex::hidserv
