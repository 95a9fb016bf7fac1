// Any bytes as a device's report descriptor, as read from sysfs: the parser
// never reads past the bytes and never loops without end.
#include <cstddef>
#include <cstdint>
#include <span>

#include "hidserv/report_descriptor.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    tavrinex::hidserv::parseReportDescriptor(std::span<const std::uint8_t>(data, size));
    return 0;
}
