// The hidraw backend's handling of udev events, with every enumeration after
// an event listing nodes the fuzzer made up (paths of any form, several
// nodes of one device, other devices, nodes that cannot be opened): after
// each event the backend counts, for each of the keyboard's collections,
// the distinct devices with an open node that has it; it names the first
// node refused for lack of permission; it tells its subscribers of a change
// (access first); and a node's sysfs name is taken only from a path of the
// form /dev/hidraw<digits>.
//
// Input: events, each a count byte (nodes, 0-7) and per node four bytes:
// flags (bits 0-1 vendor and product: the keyboard's or not; bits 2-3 the
// open's result: done, EACCES, EPERM, ENOENT; bit 4: the path is the text
// that follows rather than /dev/hidraw<n>), device, collections (bit i: the
// i-th of control, consumer, LED, keyboard) and n, or the text's length
// (at most 15) followed by the text.
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <set>
#include <span>
#include <string>
#include <thread>
#include <vector>

#include "fuzz/fuzz_check.h"
#include "hidserv/hidraw_backend.h"
#include "hidserv/hidraw_sysfs.h"
#include "hidserv/virtual_keyboard.h"

namespace {

using namespace tavrinex::hidserv;

constexpr Collection kCollections[] = {kControlCollection,
                                       kConsumerCollection,
                                       kLedCollection,
                                       {kKeyboardVendor, kKeyboardProduct, 0x0001, 0x0006}};

struct ListedNode {
    HidrawNodeInfo info;
    int openError = 0;
};

// What the backend should hold after an event.
struct Expected {
    int counts[std::size(kCollections)] = {};
    std::string refusedPath;
    int refusedError = 0;
    int accessNews = 0;  // notifications so far
    int deviceNews = 0;
};

bool has(const HidrawNodeInfo& info, const Collection& c) {
    return info.vendorId == c.vendorId && info.productId == c.productId &&
           std::find(info.collections.begin(), info.collections.end(),
                     HidrawUsage{c.usagePage, c.usage}) != info.collections.end();
}

int openErrorOf(const std::vector<ListedNode>& listed, const std::string& path) {
    for (const ListedNode& node : listed) {
        if (node.info.path == path) {
            return node.openError;
        }
    }
    return ENOENT;
}

// The state after each event, worked out from the lists alone.
std::vector<Expected> expectations(const std::vector<std::vector<ListedNode>>& events) {
    std::vector<Expected> result;
    std::vector<HidrawNodeInfo> open;
    std::vector<std::pair<std::string, int>> refused;
    Expected state;
    for (std::size_t e = 0; e < events.size(); ++e) {
        const std::vector<ListedNode>& listed = events[e];
        const auto isListed = [&](const HidrawNodeInfo& info) {
            return std::any_of(listed.begin(), listed.end(),
                               [&](const ListedNode& node) { return node.info == info; });
        };
        std::vector<HidrawNodeInfo> now;
        bool changed = false;
        for (const HidrawNodeInfo& info : open) {
            if (isListed(info)) {
                now.push_back(info);
            } else {
                changed = true;
            }
        }
        std::vector<std::pair<std::string, int>> refusedNow;
        for (const ListedNode& node : listed) {
            if (std::find(now.begin(), now.end(), node.info) != now.end()) {
                continue;
            }
            const int error = openErrorOf(listed, node.info.path);
            if (error == 0) {
                now.push_back(node.info);
                changed = true;
            } else if (error == EACCES || error == EPERM) {
                refusedNow.emplace_back(node.info.path, error);
            }
        }
        // The first look (the start) tells no one.
        if (e > 0 && refusedNow != refused) {
            ++state.accessNews;
        } else if (e > 0 && changed) {
            ++state.deviceNews;
        }
        open = now;
        refused = refusedNow;
        for (std::size_t c = 0; c < std::size(kCollections); ++c) {
            std::set<std::string> devices;
            for (const HidrawNodeInfo& info : open) {
                if (has(info, kCollections[c])) {
                    devices.insert(info.deviceKey);
                }
            }
            state.counts[c] = static_cast<int>(devices.size());
        }
        state.refusedPath = refused.empty() ? std::string() : refused.front().first;
        state.refusedError = refused.empty() ? 0 : refused.front().second;
        result.push_back(state);
    }
    return result;
}

class Handle final : public HidrawHandle {
  public:
    int read(std::span<std::uint8_t>, int timeoutMs) override {
        std::this_thread::sleep_for(std::chrono::milliseconds(timeoutMs));
        return 0;
    }
    int write(std::span<const std::uint8_t> report) override {
        return static_cast<int>(report.size());
    }
    int getFeature(std::span<std::uint8_t>) override { return -1; }
    int sendFeature(std::span<const std::uint8_t>) override { return -1; }
};

class Sink final : public EventSink {
  public:
    void inputReport(const Collection&, std::span<const std::uint8_t>, bool,
                     Clock::time_point) override {}
    void devicesChanged() override { ++deviceNews; }
    void accessChanged() override { ++accessNews; }
    std::atomic<int> deviceNews{0};
    std::atomic<int> accessNews{0};
};

struct Script {
    std::vector<std::vector<ListedNode>> events;
    std::vector<Expected> expected;
    Backend* backend = nullptr;
    Sink* sink = nullptr;
    std::mutex mutex;
    std::condition_variable enumerated;
    std::size_t enumerations = 0;
    int pipe[2] = {-1, -1};
};

class Monitor final : public HidrawMonitor {
  public:
    explicit Monitor(int fd) : fd_(fd) {}
    int fd() const override { return fd_; }
    int drain() override {
        int count = 0;
        char bytes[16];
        for (ssize_t got; (got = ::read(fd_, bytes, sizeof bytes)) > 0;) {
            count += static_cast<int>(got);
        }
        return count;
    }

  private:
    int fd_;
};

// The backend's state after event `e`, as the next enumeration sees it: the
// monitor thread finished that event's rescan before it starts the next.
void checkState(Script& script, std::size_t e) {
    const Expected& expected = script.expected[e];
    for (std::size_t c = 0; c < std::size(kCollections); ++c) {
        FUZZ_CHECK(script.backend->deviceCount(kCollections[c]) == expected.counts[c]);
    }
    std::string node;
    FUZZ_CHECK(script.backend->accessProblem(node) == expected.refusedError);
    FUZZ_CHECK(node == expected.refusedPath);
    FUZZ_CHECK(script.sink->accessNews == expected.accessNews);
    FUZZ_CHECK(script.sink->deviceNews == expected.deviceNews);
}

class System final : public HidrawSystem {
  public:
    explicit System(Script& script) : script_(script) {}
    std::unique_ptr<HidrawMonitor> openMonitor() override {
        return std::make_unique<Monitor>(script_.pipe[0]);
    }
    std::vector<HidrawNodeInfo> enumerate(std::uint16_t vendorId,
                                          std::uint16_t productId) override {
        FUZZ_CHECK(vendorId == kKeyboardVendorId && productId == kKeyboardProductId);
        std::lock_guard lock(script_.mutex);
        // The start's look, then one for each event.
        const std::size_t e = script_.enumerations;
        FUZZ_CHECK(e < script_.events.size());
        if (e > 0) {
            checkState(script_, e - 1);
        }
        ++script_.enumerations;
        script_.enumerated.notify_all();
        current_ = e;
        std::vector<HidrawNodeInfo> listed;
        for (const ListedNode& node : script_.events[e]) {
            listed.push_back(node.info);
        }
        return listed;
    }
    std::unique_ptr<HidrawHandle> open(const std::string& path, int& error) override {
        error = openErrorOf(script_.events[current_], path);
        return error == 0 ? std::make_unique<Handle>() : nullptr;
    }

  private:
    Script& script_;
    std::size_t current_ = 0;
};

std::vector<std::vector<ListedNode>> parse(std::span<const std::uint8_t> input) {
    std::vector<std::vector<ListedNode>> events;
    const auto take = [&]() -> int {
        if (input.empty()) {
            return -1;
        }
        const int value = input[0];
        input = input.subspan(1);
        return value;
    };
    while (!input.empty() && events.size() < 16) {
        std::vector<ListedNode>& listed = events.emplace_back();
        const int count = take() % 8;
        for (int n = 0; n < count; ++n) {
            const int flags = take();
            const int device = take();
            const int collections = take();
            const int number = take();
            if (number < 0) {
                break;
            }
            ListedNode node;
            node.info.vendorId = (flags & 1) ? 0x046D : kKeyboardVendorId;
            node.info.productId = (flags & 2) ? 0x5005 : kKeyboardProductId;
            static constexpr int kErrors[] = {0, EACCES, EPERM, ENOENT};
            node.openError = kErrors[(flags >> 2) & 3];
            node.info.deviceKey = "/sys/devices/usb1/1-" + std::to_string(device % 4);
            for (std::size_t c = 0; c < std::size(kCollections); ++c) {
                if (collections & (1 << c)) {
                    node.info.collections.push_back(
                        {kCollections[c].usagePage, kCollections[c].usage});
                }
            }
            if (flags & 0x10) {
                const std::size_t length = std::min<std::size_t>(number % 16, input.size());
                node.info.path.assign(input.begin(), input.begin() + length);
                input = input.subspan(length);
            } else {
                node.info.path = "/dev/hidraw" + std::to_string(number % 8);
            }
            listed.push_back(std::move(node));
        }
    }
    return events;
}

// A sysfs name only from /dev/hidraw<1-9 digits>: no other path can lead
// the descriptor's reading elsewhere in sysfs.
void checkName(const std::string& path) {
    const std::string name = hidrawName(path);
    bool wellFormed =
        path.starts_with("/dev/hidraw") && path.size() > 11 && path.size() <= 20 &&
        std::all_of(path.begin() + 11, path.end(), [](char c) { return c >= '0' && c <= '9'; });
    FUZZ_CHECK(name.empty() != wellFormed);
    FUZZ_CHECK(name.empty() || "/dev/" + name == path);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    Script script;
    script.events = parse(std::span(data, size));
    if (script.events.empty()) {
        return 0;
    }
    for (const auto& listed : script.events) {
        for (const ListedNode& node : listed) {
            checkName(node.info.path);
        }
    }
    // One more look at the last list checks the state the last event left.
    script.events.push_back(script.events.back());
    script.expected = expectations(script.events);
    if (::pipe2(script.pipe, O_CLOEXEC | O_NONBLOCK) != 0) {
        std::abort();
    }
    Sink sink;
    std::unique_ptr<Backend> backend =
        makeHidrawBackend(std::make_unique<System>(script), HidrawOptions{1});
    script.backend = backend.get();
    script.sink = &sink;
    FUZZ_CHECK(backend->start(sink));
    for (std::size_t e = 1; e < script.events.size(); ++e) {
        const char event = 1;
        FUZZ_CHECK(::write(script.pipe[1], &event, 1) == 1);
        std::unique_lock lock(script.mutex);
        FUZZ_CHECK(script.enumerated.wait_for(lock, std::chrono::seconds(10),
                                              [&] { return script.enumerations > e; }));
    }
    backend->stop();
    ::close(script.pipe[0]);
    ::close(script.pipe[1]);
    return 0;
}
