/*
 * Maps each top-level collection's input report ids to that collection once, at construction, then
 * answers every report from its first byte or, without report ids, from one fixed collection.
 */
#include "hidserv/hidraw_routing.h"

namespace tavrinex::hidserv {

ReportRouting::ReportRouting(const ReportDescriptor& descriptor, std::uint16_t vendorId,
                             std::uint16_t productId)
    : usesReportIds_(descriptor.usesReportIds) {
    for (const DescriptorCollection& entry : descriptor.collections) {
        const Collection collection{vendorId, productId, entry.usagePage, entry.usage};
        if (usesReportIds_) {
            for (const std::uint8_t id : entry.inputReportIds) {
                // The first declaration wins: if two collections both list id 3, the later one
                // leaves byId_[3] as it is.
                if (!byId_[id]) {
                    byId_[id] = collection;
                }
            }
        } else if (entry.hasInput && !single_) {
            single_ = collection;
        }
    }
}

std::optional<Collection> ReportRouting::route(std::span<const std::uint8_t> report) const {
    if (report.empty()) {
        return std::nullopt;
    }
    return usesReportIds_ ? byId_[report[0]] : single_;
}

}  // namespace tavrinex::hidserv
