/*
 * Turns a device path into a checked node name, and uses such a name to build the sysfs path from
 * which the report descriptor is read, up to a size limit. A descriptor that cannot be read comes
 * back as an empty vector, just like one without bytes.
 */
#include "hidserv/hidraw_sysfs.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <string_view>

#include "hidserv/report_descriptor.h"

namespace tavrinex::hidserv {

std::string hidrawName(const std::string& path) {
    constexpr std::string_view kPrefix = "/dev/";
    constexpr std::string_view kStem = "hidraw";
    const std::string_view view(path);
    if (!view.starts_with(kPrefix)) {
        return {};
    }
    const std::string_view name = view.substr(kPrefix.size());
    // One to nine digits may follow the stem: "hidraw" alone is refused, and so is
    // "hidraw1234567890" with ten.
    if (!name.starts_with(kStem) || name.size() == kStem.size() || name.size() > kStem.size() + 9) {
        return {};
    }
    for (const char c : name.substr(kStem.size())) {
        if (c < '0' || c > '9') {
            return {};
        }
    }
    return std::string(name);
}

std::optional<std::vector<std::uint8_t>> readFileUpTo(const std::string& file, std::size_t limit) {
    const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        return std::nullopt;
    }
    // One byte more than allowed tells a file that is too long.
    std::vector<std::uint8_t> bytes(limit + 1);
    std::size_t filled = 0;
    // read may return fewer bytes than asked for, so this goes on until end of file or a full
    // buffer.
    while (filled < bytes.size()) {
        const ssize_t got = ::read(fd, bytes.data() + filled, bytes.size() - filled);
        if (got < 0 && errno == EINTR) {
            continue;
        }
        if (got < 0) {
            ::close(fd);
            return std::nullopt;
        }
        if (got == 0) {
            break;
        }
        filled += static_cast<std::size_t>(got);
    }
    ::close(fd);
    if (filled > limit) {
        return std::nullopt;
    }
    bytes.resize(filled);
    return bytes;
}

std::vector<std::uint8_t> readReportDescriptor(const std::string& name,
                                               const std::string& sysfsRoot) {
    // A name such as "hidraw5/../x" comes back empty and so differs from itself, which keeps
    // slashes out of the path built below.
    if (hidrawName("/dev/" + name) != name) {
        return {};
    }
    const std::string file = sysfsRoot + "/class/hidraw/" + name + "/device/report_descriptor";
    return readFileUpTo(file, kMaxReportDescriptorSize).value_or(std::vector<std::uint8_t>{});
}

}  // namespace tavrinex::hidserv
