// The hidraw backend's view of the real system: hidapi for enumeration and
// node I/O, sysfs for report descriptors, libudev for the USB device a node
// belongs to and for hot-plug events.
#include <fcntl.h>
#include <hidapi/hidapi.h>
#include <libudev.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <mutex>

#include "hidserv/hidraw_sysfs.h"
#include "hidserv/hidraw_system.h"
#include "hidserv/report_descriptor.h"

namespace tavrinex::hidserv {
namespace {

class HidapiHandle final : public HidrawHandle {
  public:
    explicit HidapiHandle(hid_device* device) : device_(device) {}
    ~HidapiHandle() override { hid_close(device_); }
    HidapiHandle(const HidapiHandle&) = delete;
    HidapiHandle& operator=(const HidapiHandle&) = delete;

    int read(std::span<std::uint8_t> buffer, int timeoutMs) override {
        return hid_read_timeout(device_, buffer.data(), buffer.size(), timeoutMs);
    }
    int write(std::span<const std::uint8_t> report) override {
        return hid_write(device_, report.data(), report.size());
    }
    int getFeature(std::span<std::uint8_t> buffer) override {
        return hid_get_feature_report(device_, buffer.data(), buffer.size());
    }
    int sendFeature(std::span<const std::uint8_t> report) override {
        return hid_send_feature_report(device_, report.data(), report.size());
    }

  private:
    hid_device* device_;
};

class UdevMonitor final : public HidrawMonitor {
  public:
    UdevMonitor(udev* context, udev_monitor* monitor) : context_(context), monitor_(monitor) {}
    ~UdevMonitor() override {
        udev_monitor_unref(monitor_);
        udev_unref(context_);
    }
    UdevMonitor(const UdevMonitor&) = delete;
    UdevMonitor& operator=(const UdevMonitor&) = delete;

    int fd() const override { return udev_monitor_get_fd(monitor_); }
    int drain() override {
        int count = 0;
        // The socket does not block: receive returns null once it is empty.
        while (udev_device* device = udev_monitor_receive_device(monitor_)) {
            udev_device_unref(device);
            ++count;
        }
        return count;
    }

  private:
    udev* context_;
    udev_monitor* monitor_;
};

// The sysfs path of the USB device a hidraw node belongs to; the node's own
// path when it has no USB parent (then the node counts as a device of its
// own).
// Its serial number, when the USB device reports one, goes to `serial`.
std::string deviceKeyOf(udev* context, const std::string& path, const std::string& name,
                        std::string& serial) {
    std::string key = path;
    serial.clear();
    if (context == nullptr) {
        return key;
    }
    udev_device* node = udev_device_new_from_subsystem_sysname(context, "hidraw", name.c_str());
    if (node == nullptr) {
        return key;
    }
    // The parent belongs to the node and is freed with it.
    if (udev_device* usb =
            udev_device_get_parent_with_subsystem_devtype(node, "usb", "usb_device")) {
        if (const char* syspath = udev_device_get_syspath(usb)) {
            key = syspath;
        }
        if (const char* number = udev_device_get_sysattr_value(usb, "serial")) {
            serial = number;
        }
    }
    udev_device_unref(node);
    return key;
}

// hidapi before 0.13 lists only a node's first top-level collection; the
// node's own descriptor names them all.
void addDescriptorCollections(HidrawNodeInfo& node) {
    const std::optional<ReportDescriptor> parsed = parseReportDescriptor(node.reportDescriptor);
    if (!parsed) {
        return;
    }
    for (const DescriptorCollection& collection : parsed->collections) {
        const HidrawUsage usage{collection.usagePage, collection.usage};
        if (std::find(node.collections.begin(), node.collections.end(), usage) ==
            node.collections.end()) {
            node.collections.push_back(usage);
        }
    }
}

class LinuxHidrawSystem final : public HidrawSystem {
  public:
    LinuxHidrawSystem() {
        static std::once_flag once;
        std::call_once(once, [] { hid_init(); });
    }

    std::unique_ptr<HidrawMonitor> openMonitor() override {
        udev* context = udev_new();
        if (context == nullptr) {
            return nullptr;
        }
        // "udev" events come after udev has applied its rules, so the node's
        // permissions are final when we try to open it.
        udev_monitor* monitor = udev_monitor_new_from_netlink(context, "udev");
        if (monitor == nullptr ||
            udev_monitor_filter_add_match_subsystem_devtype(monitor, "hidraw", nullptr) < 0 ||
            udev_monitor_enable_receiving(monitor) < 0) {
            if (monitor != nullptr) {
                udev_monitor_unref(monitor);
            }
            udev_unref(context);
            return nullptr;
        }
        const int fd = udev_monitor_get_fd(monitor);
        ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) | O_NONBLOCK);
        return std::make_unique<UdevMonitor>(context, monitor);
    }

    std::vector<HidrawNodeInfo> enumerate(std::uint16_t vendorId,
                                          std::uint16_t productId) override {
        std::vector<HidrawNodeInfo> nodes;
        hid_device_info* list = hid_enumerate(vendorId, productId);
        // hidapi lists one entry per top-level collection; entries of one
        // node share its path.
        for (const hid_device_info* entry = list; entry != nullptr; entry = entry->next) {
            if (entry->path == nullptr) {
                continue;
            }
            const std::string path = entry->path;
            auto node = std::find_if(nodes.begin(), nodes.end(),
                                     [&](const HidrawNodeInfo& n) { return n.path == path; });
            if (node == nodes.end()) {
                node = nodes.insert(nodes.end(), HidrawNodeInfo{});
                node->path = path;
                node->vendorId = entry->vendor_id;
                node->productId = entry->product_id;
            }
            const HidrawUsage usage{entry->usage_page, entry->usage};
            if (std::find(node->collections.begin(), node->collections.end(), usage) ==
                node->collections.end()) {
                node->collections.push_back(usage);
            }
        }
        hid_free_enumeration(list);

        udev* context = udev_new();
        for (HidrawNodeInfo& node : nodes) {
            const std::string name = hidrawName(node.path);
            if (name.empty()) {
                node.deviceKey = node.path;
                continue;
            }
            node.deviceKey = deviceKeyOf(context, node.path, name, node.serial);
            node.reportDescriptor = readReportDescriptor(name);
            addDescriptorCollections(node);
        }
        if (context != nullptr) {
            udev_unref(context);
        }
        return nodes;
    }

    std::unique_ptr<HidrawHandle> open(const std::string& path, int& error) override {
        // hidapi does not say why an open failed; opening the node ourselves
        // first tells a missing permission from other failures.
        const int fd = ::open(path.c_str(), O_RDWR | O_CLOEXEC);
        if (fd < 0) {
            error = errno;
            return nullptr;
        }
        ::close(fd);
        hid_device* device = hid_open_path(path.c_str());
        if (device == nullptr) {
            error = EIO;
            return nullptr;
        }
        error = 0;
        return std::make_unique<HidapiHandle>(device);
    }
};

}  // namespace

std::unique_ptr<HidrawSystem> makeLinuxHidrawSystem() {
    return std::make_unique<LinuxHidrawSystem>();
}

}  // namespace tavrinex::hidserv
