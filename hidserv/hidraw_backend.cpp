#include "hidserv/hidraw_backend.h"

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "hidserv/hidraw_node.h"
#include "hidserv/hidraw_warnings.h"

namespace tavrinex::hidserv {
namespace {

using NodeList = std::vector<std::shared_ptr<HidrawNode>>;

// A listed node that this user may not open, and why (EACCES or EPERM).
struct RefusedNode {
    std::string path;
    int error = 0;

    bool operator==(const RefusedNode&) const = default;
};

class HidrawBackend final : public Backend {
  public:
    HidrawBackend(std::unique_ptr<HidrawSystem> system, HidrawOptions options)
        : system_(std::move(system)), options_(options) {}
    ~HidrawBackend() override { stop(); }

    bool start(EventSink& sink) override {
        if (sink_ != nullptr) {
            return false;
        }
        sink_ = &sink;
        // The monitor listens before the first enumeration, so that a node
        // arriving in between is not missed.
        monitor_ = system_->openMonitor();
        rescan(false);
        if (monitor_ == nullptr) {
            std::fprintf(stderr,
                         "hidserv: cannot watch for the keyboard being plugged in or out "
                         "(no udev monitor)\n");
            return true;
        }
        if (::pipe2(wakePipe_, O_CLOEXEC | O_NONBLOCK) != 0) {
            monitor_.reset();
            return true;
        }
        monitorThread_ = std::thread(&HidrawBackend::watch, this);
        return true;
    }

    void stop() override {
        if (monitorThread_.joinable()) {
            const char wake = 1;
            (void)!::write(wakePipe_[1], &wake, 1);
            monitorThread_.join();
        }
        for (int& fd : wakePipe_) {
            if (fd >= 0) {
                ::close(fd);
                fd = -1;
            }
        }
        monitor_.reset();
        NodeList nodes;
        {
            std::lock_guard lock(mutex_);
            nodes.swap(nodes_);
            refused_.clear();
        }
        closeAll(nodes);
        sink_ = nullptr;
    }

    int deviceCount(const Collection& collection) override {
        std::lock_guard lock(mutex_);
        std::set<std::string> devices;
        for (const auto& node : nodes_) {
            if (node->has(collection)) {
                devices.insert(node->info().deviceKey);
            }
        }
        return static_cast<int>(devices.size());
    }

    int writeOutput(const Collection& collection, std::span<const std::uint8_t> report,
                    bool all) override {
        // One write per device: the first of its nodes that takes it.
        std::set<std::string> took;
        for (const auto& node : nodesWith(collection)) {
            if (took.contains(node->info().deviceKey)) {
                continue;
            }
            if (node->write(report) > 0) {
                took.insert(node->info().deviceKey);
                if (!all) {
                    break;
                }
            }
        }
        return static_cast<int>(took.size());
    }

    int getFeature(const Collection& collection, std::span<std::uint8_t> buffer) override {
        const NodeList nodes = nodesWith(collection);
        return nodes.empty() ? -1 : nodes.front()->getFeature(buffer);
    }

    int sendFeature(const Collection& collection, std::span<const std::uint8_t> report) override {
        const NodeList nodes = nodesWith(collection);
        return nodes.empty() ? -1 : nodes.front()->sendFeature(report);
    }

    std::string keyboardName() override {
        std::lock_guard lock(mutex_);
        if (nodes_.empty()) {
            return {};
        }
        const HidrawNodeInfo& info = nodes_.front()->info();
        // The serial goes with the keyboard to another port; without one,
        // the port is what stays the same from one plug-in to the next.
        return info.serial.empty() ? "port:" + info.deviceKey : "serial:" + info.serial;
    }

    int accessProblem(std::string& node) override {
        std::lock_guard lock(mutex_);
        if (refused_.empty()) {
            node.clear();
            return 0;
        }
        node = refused_.front().path;
        return refused_.front().error;
    }

  private:
    NodeList nodesWith(const Collection& collection) {
        std::lock_guard lock(mutex_);
        NodeList found;
        for (const auto& node : nodes_) {
            if (node->has(collection)) {
                found.push_back(node);
            }
        }
        return found;
    }

    static void closeAll(const NodeList& nodes) {
        // All readers are told first, so they end within one time-out
        // together rather than one after another.
        for (const auto& node : nodes) {
            node->requestStop();
        }
        for (const auto& node : nodes) {
            node->close();
        }
    }

    // Brings the open nodes in line with what enumeration lists: nodes gone
    // or changed are closed, new ones opened, and nodes that could not be
    // opened before are tried again (a "change" event, as `udevadm trigger`
    // sends once a rule has opened a node's permissions, is enough). The
    // nodes refused for lack of permission are remembered anew each time.
    // Runs on one thread at a time (start, then the monitor thread).
    void rescan(bool notify) {
        const std::vector<HidrawNodeInfo> listed =
            system_->enumerate(kKeyboardVendorId, kKeyboardProductId);
        NodeList current;
        {
            std::lock_guard lock(mutex_);
            current = nodes_;
        }
        NodeList kept;
        NodeList gone;
        for (const auto& node : current) {
            const bool stillListed =
                std::find(listed.begin(), listed.end(), node->info()) != listed.end();
            (stillListed ? kept : gone).push_back(node);
        }
        {
            std::lock_guard lock(mutex_);
            nodes_ = kept;
        }
        closeAll(gone);
        bool changed = !gone.empty();
        std::vector<RefusedNode> refused;
        for (const HidrawNodeInfo& info : listed) {
            const bool open = std::any_of(kept.begin(), kept.end(),
                                          [&](const auto& node) { return node->info() == info; });
            if (open) {
                continue;
            }
            int error = 0;
            std::shared_ptr<HidrawNode> node =
                HidrawNode::open(*system_, info, *sink_, options_.readTimeoutMs, error);
            if (node == nullptr) {
                if (error == EACCES || error == EPERM) {
                    warnNoAccess(info.deviceKey, info.path);
                    refused.push_back({info.path, error});
                }
                continue;
            }
            kept.push_back(std::move(node));
            changed = true;
            std::lock_guard lock(mutex_);
            nodes_ = kept;
        }
        bool refusedChanged = false;
        {
            std::lock_guard lock(mutex_);
            if (refused != refused_) {
                refused_ = std::move(refused);
                refusedChanged = true;
            }
        }
        if (!notify) {
            return;
        }
        // A change in what is refused is news even when no count changed:
        // the program asks again why it sees no keyboard.
        if (refusedChanged) {
            sink_->accessChanged();
        } else if (changed) {
            sink_->devicesChanged();
        }
    }

    void watch() {
        pollfd fds[2] = {{monitor_->fd(), POLLIN, 0}, {wakePipe_[0], POLLIN, 0}};
        for (;;) {
            if (::poll(fds, 2, -1) < 0) {
                if (errno == EINTR) {
                    continue;
                }
                return;
            }
            if (fds[1].revents != 0) {
                return;
            }
            const short events = fds[0].revents;
            if ((events & (POLLHUP | POLLNVAL)) != 0) {
                return;
            }
            // An error on the monitor means events were lost: look anyway.
            if ((events & (POLLIN | POLLERR)) != 0 &&
                (monitor_->drain() > 0 || (events & POLLERR) != 0)) {
                rescan(true);
            }
        }
    }

    std::unique_ptr<HidrawSystem> system_;
    const HidrawOptions options_;
    EventSink* sink_ = nullptr;
    std::unique_ptr<HidrawMonitor> monitor_;
    int wakePipe_[2] = {-1, -1};
    std::thread monitorThread_;
    std::mutex mutex_;                  // guards nodes_ and refused_
    NodeList nodes_;                    // open nodes, in enumeration order
    std::vector<RefusedNode> refused_;  // at the last look, in enumeration order
};

}  // namespace

std::unique_ptr<Backend> makeHidrawBackend(std::unique_ptr<HidrawSystem> system,
                                           HidrawOptions options) {
    return std::make_unique<HidrawBackend>(std::move(system), options);
}

std::unique_ptr<Backend> makeHidrawBackend() {
    return makeHidrawBackend(makeLinuxHidrawSystem());
}

}  // namespace tavrinex::hidserv
