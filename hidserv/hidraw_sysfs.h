#pragma once
// Reading what sysfs says about a hidraw node. Paths and file contents are
// untrusted: a name is used only when it has the form hidraw<digits>, and a
// file is read only up to a limit.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace tavrinex::hidserv {

// "hidraw5" for "/dev/hidraw5"; empty for a path of any other form.
std::string hidrawName(const std::string& path);

// The whole file when it holds at most `limit` bytes; nothing when it cannot
// be read or is longer.
std::optional<std::vector<std::uint8_t>> readFileUpTo(const std::string& file, std::size_t limit);

// The report descriptor of /dev/<name> from
// /sys/class/hidraw/<name>/device/report_descriptor (under `sysfsRoot`);
// empty when it cannot be read.
std::vector<std::uint8_t> readReportDescriptor(const std::string& name,
                                               const std::string& sysfsRoot = "/sys");

}  // namespace tavrinex::hidserv
