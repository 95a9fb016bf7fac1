// The hidraw backend on a fake system: each hidraw node is a SOCK_SEQPACKET
// socketpair (it keeps report boundaries, as hidraw does), enumeration is a
// list the test edits, and the udev monitor is a pipe the test writes to.
#include "hidserv/hidraw_backend.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <climits>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <future>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace tavrinex::hidserv {
namespace {

using Bytes = std::vector<std::uint8_t>;
using namespace std::chrono_literals;

// The first two values are the ids addNode gives each node and the last two repeat the HidrawUsage
// constants below, so a change here has to be made in both places.
constexpr Collection kControl{0x0C45, 0x5004, 0xFF1C, 0x0092};
constexpr Collection kConsumer{0x0C45, 0x5004, 0x000C, 0x0001};
constexpr Collection kLed{0x0C45, 0x5004, 0x0008, 0x0089};
constexpr HidrawUsage kControlUsage{0xFF1C, 0x0092};
constexpr HidrawUsage kConsumerUsage{0x000C, 0x0001};
constexpr HidrawUsage kLedUsage{0x0008, 0x0089};
// Given to the backend as its read timeout and also used by FakeHandle::read as the longest wait
// it accepts.
constexpr int kReadTimeoutMs = 20;
constexpr auto kPatience = 5s;  // how long a test waits for something that must happen

// Consumer (input id 3), control (input and output id 4) and LED (output
// id 5) on one node.
const Bytes kSharedDescriptor = {
    0x05, 0x0C, 0x09, 0x01, 0xA1, 0x01, 0x85, 0x03, 0x75, 0x10, 0x95, 0x01, 0x81, 0x00, 0xC0, 0x06,
    0x1C, 0xFF, 0x09, 0x92, 0xA1, 0x01, 0x85, 0x04, 0x75, 0x08, 0x95, 0x3F, 0x81, 0x02, 0x91, 0x02,
    0xC0, 0x05, 0x08, 0x09, 0x89, 0xA1, 0x01, 0x85, 0x05, 0x75, 0x08, 0x95, 0x01, 0x91, 0x02, 0xC0,
};
const Bytes kControlOnlyDescriptor = {
    0x06, 0x1C, 0xFF, 0x09, 0x92, 0xA1, 0x01, 0x85, 0x04,
    0x75, 0x08, 0x95, 0x3F, 0x81, 0x02, 0x91, 0x02, 0xC0,
};
const Bytes kConsumerWithoutIdsDescriptor = {
    0x05, 0x0C, 0x09, 0x01, 0xA1, 0x01, 0x75, 0x10, 0x95, 0x01, 0x81, 0x00, 0xC0,
};

// What one handle saw. Atomics: the backend's threads and the test read them.
struct HandleRecord {
    std::string path;
    std::atomic<int> reads{0};
    std::atomic<int> writes{0};
    std::atomic<int> features{0};
    std::atomic<int> busy{0};
    std::atomic<bool> usedConcurrently{false};
    std::atomic<bool> badTimeout{false};
    std::atomic<bool> closed{false};
};

// Copying a node copies the descriptor numbers, not the sockets. FakeState's destructor and
// Rig::removeNode close them; a destructor here that closed them would break the copy made by
// push_back.
struct FakeNode {
    HidrawNodeInfo info;
    int deviceEnd = -1;  // the test's side of the node
    int hostEnd = -1;    // handles on the node use copies of it
    // When not 0, open() fails with this errno value; enumeration lists the node all the same.
    int openError = 0;
};

// The world that the test and the backend's threads share. The mutex guards nodes, handles and
// enumerations; the pipe's descriptors stay the same from constructor to destructor, so they can
// be used without it.
struct FakeState {
    std::mutex mutex;
    std::condition_variable changed;
    std::vector<FakeNode> nodes;
    std::vector<std::shared_ptr<HandleRecord>> handles;
    int enumerations = 0;
    int monitorPipe[2] = {-1, -1};

    FakeState() {
        // Non-blocking, because FakeMonitor::drain reads until a read fails and would otherwise
        // hang on the empty pipe. A constructor can't use gtest's fatal assertions, so a failure
        // aborts.
        if (::pipe2(monitorPipe, O_CLOEXEC | O_NONBLOCK) != 0) {
            std::abort();
        }
    }
    ~FakeState() {
        for (FakeNode& node : nodes) {
            ::close(node.deviceEnd);
            ::close(node.hostEnd);
        }
        ::close(monitorPipe[0]);
        ::close(monitorPipe[1]);
    }
};

// One open of a fake node. It owns a duplicate of the node's host end and counts its calls in a
// record that the state's list also holds, so tests can look at the record after the handle is
// gone.
class FakeHandle final : public HidrawHandle {
  public:
    FakeHandle(int fd, std::shared_ptr<HandleRecord> record)
        : fd_(fd), record_(std::move(record)) {}
    ~FakeHandle() override {
        ::close(fd_);
        record_->closed = true;
    }

    int read(std::span<std::uint8_t> buffer, int timeoutMs) override {
        const Busy busy(*record_);
        ++record_->reads;
        // A zero timeout would make the reader spin and a negative one would make poll wait
        // without end. The flag only records it, and the stop test checks it.
        if (timeoutMs <= 0 || timeoutMs > kReadTimeoutMs) {
            record_->badTimeout = true;
        }
        pollfd ready{fd_, POLLIN, 0};
        const int polled = ::poll(&ready, 1, timeoutMs);
        if (polled <= 0) {
            return polled;
        }
        const ssize_t got = ::recv(fd_, buffer.data(), buffer.size(), 0);
        // After poll saw something, 0 can't mean a timeout; it is turned into -1 so that an
        // unplugged node differs from a quiet one.
        return got > 0 ? static_cast<int>(got) : -1;  // 0: the device end closed
    }
    int write(std::span<const std::uint8_t> report) override {
        const Busy busy(*record_);
        ++record_->writes;
        // MSG_NOSIGNAL makes a write to an unplugged node return -1; without it SIGPIPE would end
        // the test process.
        return static_cast<int>(::send(fd_, report.data(), report.size(), MSG_NOSIGNAL));
    }
    int getFeature(std::span<std::uint8_t> buffer) override {
        const Busy busy(*record_);
        ++record_->features;
        std::fill(buffer.begin(), buffer.end(), 0x5A);
        return static_cast<int>(buffer.size());
    }
    // Nothing goes to the device end, so a feature report does not appear in receiveOutput.
    int sendFeature(std::span<const std::uint8_t> report) override {
        const Busy busy(*record_);
        ++record_->features;
        return static_cast<int>(report.size());
    }

  private:
    // Marks the handle in use; two calls at once on one handle are a fault.
    struct Busy {
        explicit Busy(HandleRecord& record) : record(record) {
            // fetch_add returns the count before the call: 0 for a lone call, 1 for a second one
            // that starts before the first has ended.
            if (record.busy.fetch_add(1) != 0) {
                record.usedConcurrently = true;
            }
            std::this_thread::yield();  // widens the window in which an overlap shows
        }
        ~Busy() { --record.busy; }
        HandleRecord& record;
    };

    int fd_;
    std::shared_ptr<HandleRecord> record_;
};

class FakeMonitor final : public HidrawMonitor {
  public:
    explicit FakeMonitor(int fd) : fd_(fd) {}
    int fd() const override { return fd_; }
    int drain() override {
        int count = 0;
        char events[64];
        // Each event is one byte, so the bytes read are the events counted: 70 waiting events are
        // read as 64 and 6, then the empty pipe gives -1 and the loop ends.
        for (ssize_t got; (got = ::read(fd_, events, sizeof events)) > 0;) {
            count += static_cast<int>(got);
        }
        return count;
    }

  private:
    int fd_;
};

class FakeSystem final : public HidrawSystem {
  public:
    explicit FakeSystem(std::shared_ptr<FakeState> state) : state_(std::move(state)) {}

    std::unique_ptr<HidrawMonitor> openMonitor() override {
        return std::make_unique<FakeMonitor>(state_->monitorPipe[0]);
    }
    std::vector<HidrawNodeInfo> enumerate(std::uint16_t vendorId,
                                          std::uint16_t productId) override {
        std::lock_guard lock(state_->mutex);
        // The count is raised under the lock that also covers building the list, so a thread woken
        // in hotplugEvent goes on only after this list is complete. A node added after that is
        // seen by the next enumeration.
        ++state_->enumerations;
        state_->changed.notify_all();
        std::vector<HidrawNodeInfo> listed;
        for (const FakeNode& node : state_->nodes) {
            if (node.info.vendorId == vendorId && node.info.productId == productId) {
                listed.push_back(node.info);
            }
        }
        return listed;
    }
    std::unique_ptr<HidrawHandle> open(const std::string& path, int& error) override {
        std::lock_guard lock(state_->mutex);
        const auto node = std::find_if(state_->nodes.begin(), state_->nodes.end(),
                                       [&](const FakeNode& n) { return n.info.path == path; });
        if (node == state_->nodes.end() || node->openError != 0) {
            error = node == state_->nodes.end() ? ENOENT : node->openError;
            return nullptr;
        }
        auto record = std::make_shared<HandleRecord>();
        record->path = path;
        state_->handles.push_back(record);
        // Each handle gets its own descriptor for the same socket: it can be closed alone, and
        // reports written through any of them reach the one device end.
        return std::make_unique<FakeHandle>(::fcntl(node->hostEnd, F_DUPFD_CLOEXEC, 0),
                                            std::move(record));
    }

  private:
    std::shared_ptr<FakeState> state_;
};

// Keeps what the backend reports, under its own mutex, because the callbacks may run on the
// backend's threads while the test reads.
class RecordingSink final : public EventSink {
  public:
    struct Input {
        Collection collection;
        Bytes bytes;
        bool hasReportId;
    };

    // Must be set before start(), as devicesChanged calls through it.
    Backend* backend = nullptr;

    void inputReport(const Collection& collection, std::span<const std::uint8_t> report,
                     bool hasReportId, Clock::time_point) override {
        std::lock_guard lock(mutex_);
        inputs_.push_back({collection, Bytes(report.begin(), report.end()), hasReportId});
        changed_.notify_all();
    }
    // Asks for the count at once, as the library's subscriptions do: the
    // backend must have its list up to date when it calls.
    void devicesChanged() override {
        // Asked before mutex_ is taken, so the sink does not hold its own lock while it waits for
        // one in the backend.
        const int count = backend->deviceCount(kControl);
        std::lock_guard lock(mutex_);
        controlCounts_.push_back(count);
        changed_.notify_all();
    }

    std::vector<Input> waitForInputs(std::size_t count) {
        std::unique_lock lock(mutex_);
        // Gives up after kPatience and returns what there is, which can be fewer or more than
        // count. Nothing is removed: a later call returns the earlier inputs too.
        changed_.wait_for(lock, kPatience, [&] { return inputs_.size() >= count; });
        return inputs_;
    }
    // The control count seen at each devicesChanged call.
    std::vector<int> controlCounts() {
        std::lock_guard lock(mutex_);
        return controlCounts_;
    }

  private:
    std::mutex mutex_;
    std::condition_variable changed_;
    std::vector<Input> inputs_;
    std::vector<int> controlCounts_;
};

// Stops the backend. A stop that hangs would hang the whole suite, so after
// a wait long enough for any stop the run ends with a message instead.
void stopOrEndRun(Backend& backend) {
    std::promise<void> stopped;
    // The lambda uses backend and stopped by reference, so the function may return only after the
    // join below.
    std::thread stopper([&] {
        backend.stop();
        stopped.set_value();
    });
    if (stopped.get_future().wait_for(10s) != std::future_status::ready) {
        std::fprintf(stderr, "the hidraw backend's stop() did not return\n");
        // _Exit skips destructors. Leaving normally would destroy a thread that is still joinable,
        // which calls std::terminate.
        std::_Exit(1);
    }
    stopper.join();
}

// A backend on a fake system, with the test's handles on both.
class Rig {
  public:
    Rig() {
        backend_ =
            makeHidrawBackend(std::make_unique<FakeSystem>(state_), HidrawOptions{kReadTimeoutMs});
        sink_.backend = backend_.get();
    }
    ~Rig() {
        // The backend is stopped while sink_ and state_ still exist, as its threads use both. This
        // also runs after a test that stopped it already, so stop() has to accept a second call.
        stopOrEndRun(*backend_);
        backend_.reset();
    }

    Backend& backend() { return *backend_; }
    RecordingSink& sink() { return sink_; }
    FakeState& state() { return *state_; }

    bool start() { return backend_->start(sink_); }

    // Adds a node to what enumeration lists; returns its path. Paths are
    // new in each test, as messages are printed once per path and process.
    std::string addNode(const std::string& deviceKey, std::vector<HidrawUsage> collections,
                        const Bytes& descriptor, int openError = 0, std::string path = {}) {
        static std::atomic<int> serial{0};
        FakeNode node;
        node.info.path = !path.empty() ? path : "/dev/hidraw-fake-" + std::to_string(++serial);
        node.info.deviceKey = deviceKey;
        node.info.vendorId = 0x0C45;
        node.info.productId = 0x5004;
        node.info.collections = std::move(collections);
        node.info.reportDescriptor = descriptor;
        node.openError = openError;
        int ends[2];
        if (::socketpair(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0, ends) != 0) {
            std::abort();
        }
        node.deviceEnd = ends[0];
        node.hostEnd = ends[1];
        std::lock_guard lock(state_->mutex);
        state_->nodes.push_back(node);
        return node.info.path;
    }
    void setOpenError(const std::string& path, int error) {
        std::lock_guard lock(state_->mutex);
        find(path).openError = error;
    }
    void setSerial(const std::string& path, const std::string& serial) {
        std::lock_guard lock(state_->mutex);
        find(path).info.serial = serial;
    }
    void setDeviceKey(const std::string& path, const std::string& key) {
        std::lock_guard lock(state_->mutex);
        find(path).info.deviceKey = key;
    }
    // Unplugs the node: enumeration no longer lists it and its handles fail.
    void removeNode(const std::string& path) {
        std::lock_guard lock(state_->mutex);
        FakeNode& node = find(path);
        ::close(node.deviceEnd);
        ::close(node.hostEnd);
        state_->nodes.erase(state_->nodes.begin() + (&node - state_->nodes.data()));
    }

    // One hot-plug event, waited for until the backend has fully handled
    // it: a second event is sent once the first enumeration began, and the
    // monitor thread only enumerates for it after the first rescan ended.
    void hotplugEvent() {
        for (int i = 0; i < 2; ++i) {
            // The lock is held from reading the count to the wait, which releases it. An
            // enumeration can't slip in between and be missed: with 1 done before, the first round
            // waits for 2 and the second for 3.
            std::unique_lock lock(state_->mutex);
            const int before = state_->enumerations;
            const char event = 'e';
            ASSERT_EQ(::write(state_->monitorPipe[1], &event, 1), 1);
            // The second round ends when its enumeration has run, perhaps before that rescan is
            // over. Checks after this call rest on the first rescan.
            ASSERT_TRUE(state_->changed.wait_for(lock, kPatience,
                                                 [&] { return state_->enumerations > before; }));
        }
    }

    void sendInput(const std::string& path, const Bytes& report) {
        int fd;
        {
            // Only the lookup is under the lock. A send that waits on a full queue would otherwise
            // keep the backend out of enumerate and open.
            std::lock_guard lock(state_->mutex);
            fd = find(path).deviceEnd;
        }
        ASSERT_EQ(::send(fd, report.data(), report.size(), MSG_NOSIGNAL),
                  static_cast<ssize_t>(report.size()));
    }
    // The next output report the node received, if one comes.
    std::optional<Bytes> receiveOutput(const std::string& path, int timeoutMs = 2000) {
        int fd;
        {
            std::lock_guard lock(state_->mutex);
            fd = find(path).deviceEnd;
        }
        pollfd ready{fd, POLLIN, 0};
        // A timeout of 0 only looks, which lets a test check that nothing was sent.
        if (::poll(&ready, 1, timeoutMs) != 1) {
            return std::nullopt;
        }
        Bytes report(256);
        const ssize_t got = ::recv(fd, report.data(), report.size(), 0);
        if (got < 0) {
            return std::nullopt;
        }
        report.resize(static_cast<std::size_t>(got));
        return report;
    }

    std::vector<std::shared_ptr<HandleRecord>> handles() {
        std::lock_guard lock(state_->mutex);
        return state_->handles;
    }
    std::vector<std::shared_ptr<HandleRecord>> handlesOf(const std::string& path) {
        auto all = handles();
        std::erase_if(all, [&](const auto& h) { return h->path != path; });
        return all;
    }

  private:
    // The caller must hold the state's mutex, and the reference is good only until nodes changes.
    // An unknown path is a mistake in the test and aborts.
    FakeNode& find(const std::string& path) {
        for (FakeNode& node : state_->nodes) {
            if (node.info.path == path) {
                return node;
            }
        }
        std::abort();
    }

    std::shared_ptr<FakeState> state_ = std::make_shared<FakeState>();
    RecordingSink sink_;
    std::unique_ptr<Backend> backend_;
};

// The size counts the id byte, so it must be at least 1: report(0x04, 64, 0xA5) is 0x04 followed
// by 63 bytes of 0xA5.
Bytes report(std::uint8_t id, std::size_t size, std::uint8_t fill) {
    Bytes bytes(size, fill);
    bytes[0] = id;
    return bytes;
}

// ---- Routing ----

TEST(HidrawBackendRoutingTest, EachReportReachesOnlyTheCollectionOfItsReportId) {
    Rig rig;
    const std::string shared =
        rig.addNode("usb-1", {kConsumerUsage, kControlUsage, kLedUsage}, kSharedDescriptor);
    ASSERT_TRUE(rig.start());

    const Bytes reply = report(0x04, 64, 0xA5);
    const Bytes consumer = {0x03, 0xFF, 0x02};
    rig.sendInput(shared, reply);
    rig.sendInput(shared, consumer);
    rig.sendInput(shared, report(0x09, 8, 0));  // no collection declares id 9
    rig.sendInput(shared, report(0x05, 2, 0));  // id 5 is the LED's output, never an input
    rig.sendInput(shared, reply);               // comes after the two dropped ones

    // Reports of one node come in the order sent, so the second reply doubles as the end mark: a
    // stray report for id 9 or 5 would take its place at index 2. No fixed sleep is needed.
    const auto inputs = rig.sink().waitForInputs(3);
    ASSERT_EQ(inputs.size(), 3u);
    EXPECT_EQ(inputs[0].collection, kControl);
    EXPECT_EQ(inputs[0].bytes, reply);
    EXPECT_TRUE(inputs[0].hasReportId);
    EXPECT_EQ(inputs[1].collection, kConsumer);
    EXPECT_EQ(inputs[1].bytes, consumer);
    EXPECT_EQ(inputs[2].collection, kControl);
}

TEST(HidrawBackendRoutingTest, EachNodeRoutesByItsOwnDescriptor) {
    Rig rig;
    const std::string control = rig.addNode("usb-1", {kControlUsage}, kControlOnlyDescriptor);
    const std::string consumer =
        rig.addNode("usb-1", {kConsumerUsage}, kConsumerWithoutIdsDescriptor);
    const std::string broken = rig.addNode("usb-1", {kLedUsage}, {0xA1, 0x01});
    ASSERT_TRUE(rig.start());

    // Without report ids the first byte is data, even when it looks like 4.
    rig.sendInput(consumer, {0x04, 0x00});
    rig.sendInput(broken, report(0x04, 8, 0));  // unreadable descriptor: dropped
    // Waits for the consumer's report before the control one is sent, because reports from
    // different nodes have no order between them and the checks below go by index.
    const auto first = rig.sink().waitForInputs(1);
    rig.sendInput(control, report(0x04, 64, 0x11));
    const auto inputs = rig.sink().waitForInputs(2);
    ASSERT_EQ(first.size(), 1u);
    ASSERT_EQ(inputs.size(), 2u);
    EXPECT_EQ(inputs[0].collection, kConsumer);
    EXPECT_FALSE(inputs[0].hasReportId);
    EXPECT_EQ(inputs[0].bytes, (Bytes{0x04, 0x00}));
    EXPECT_EQ(inputs[1].collection, kControl);
    EXPECT_TRUE(inputs[1].hasReportId);
}

// ---- Counting ----

TEST(HidrawBackendCountTest, CountsDevicesNotNodes) {
    struct NodeSetup {
        std::string deviceKey;
        std::vector<HidrawUsage> collections;
        int openError = 0;
    };
    struct Case {
        const char* name;
        std::vector<NodeSetup> nodes;
        int control;
        int consumer;
        int led;
    };
    // The numbers after the nodes are the control, consumer and LED counts. All nodes get
    // kSharedDescriptor, yet a node listing only kControlUsage counts as 0 consumers: the listed
    // collections decide, not the descriptor.
    const std::vector<Case> cases = {
        {"nothing attached", {}, 0, 0, 0},
        {"one node with three collections",
         {{"usb-1", {kConsumerUsage, kControlUsage, kLedUsage}}},
         1,
         1,
         1},
        {"one keyboard, collections on two nodes",
         {{"usb-1", {kConsumerUsage}}, {"usb-1", {kControlUsage, kLedUsage}}},
         1,
         1,
         1},
        {"one keyboard, one collection on two nodes",
         {{"usb-1", {kControlUsage}}, {"usb-1", {kControlUsage}}},
         1,
         0,
         0},
        {"two keyboards",
         {{"usb-1", {kConsumerUsage, kControlUsage}}, {"usb-2", {kControlUsage}}},
         2,
         1,
         0},
        {"a node this user may not open is not counted",
         {{"usb-1", {kControlUsage}, EACCES}, {"usb-2", {kControlUsage}}},
         1,
         0,
         0},
        {"other collections of the keyboard", {{"usb-1", {{0x0001, 0x0006}}}}, 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Rig rig;
        for (const NodeSetup& node : c.nodes) {
            rig.addNode(node.deviceKey, node.collections, kSharedDescriptor, node.openError);
        }
        ASSERT_TRUE(rig.start());
        EXPECT_EQ(rig.backend().deviceCount(kControl), c.control);
        EXPECT_EQ(rig.backend().deviceCount(kConsumer), c.consumer);
        EXPECT_EQ(rig.backend().deviceCount(kLed), c.led);
        EXPECT_EQ(rig.backend().deviceCount({0x0C45, 0x5005, 0xFF1C, 0x0092}), 0)
            << "another product's collection";
    }
}

TEST(HidrawBackendCountTest, CountingNeverEnumerates) {
    Rig rig;
    rig.addNode("usb-1", {kControlUsage}, kControlOnlyDescriptor);
    ASSERT_TRUE(rig.start());
    const int enumerations = rig.state().enumerations;
    for (int i = 0; i < 100; ++i) {
        ASSERT_EQ(rig.backend().deviceCount(kControl), 1);
    }
    std::lock_guard lock(rig.state().mutex);
    // An unchanged number after 100 counts shows that deviceCount answers from a list it already
    // has, without going back to the system.
    EXPECT_EQ(rig.state().enumerations, enumerations);
}

// ---- Hot-plug ----

TEST(HidrawBackendHotplugTest, DevicesChangedComesExactlyWhenTheSetOfNodesChanged) {
    Rig rig;
    ASSERT_TRUE(rig.start());
    EXPECT_EQ(rig.backend().deviceCount(kControl), 0);

    rig.hotplugEvent();  // another hidraw device: nothing of ours changed
    EXPECT_TRUE(rig.sink().controlCounts().empty());

    const std::string control = rig.addNode("usb-1", {kControlUsage}, kControlOnlyDescriptor);
    rig.hotplugEvent();
    EXPECT_EQ(rig.sink().controlCounts(), (std::vector<int>{1}));

    // The keyboard's second interface arrives: the set changed, the control
    // count did not.
    const std::string consumer =
        rig.addNode("usb-1", {kConsumerUsage}, kConsumerWithoutIdsDescriptor);
    rig.hotplugEvent();
    EXPECT_EQ(rig.sink().controlCounts(), (std::vector<int>{1, 1}));
    EXPECT_EQ(rig.backend().deviceCount(kConsumer), 1);

    // The control node is unplugged and, before the monitor looks, another
    // keyboard is plugged in under the same path.
    rig.setDeviceKey(control, "usb-2");
    rig.hotplugEvent();
    // Path, collections and count are all as before; only the device key differs. The third entry
    // shows that the key is part of what makes a set different.
    EXPECT_EQ(rig.sink().controlCounts(), (std::vector<int>{1, 1, 1}));
    EXPECT_EQ(rig.backend().deviceCount(kConsumer), 1);

    rig.removeNode(control);
    rig.removeNode(consumer);
    rig.hotplugEvent();
    // Two removals before one event give one call, and it already sees the count of 0.
    EXPECT_EQ(rig.sink().controlCounts(), (std::vector<int>{1, 1, 1, 0}));
    EXPECT_EQ(rig.backend().deviceCount(kConsumer), 0);
    for (const auto& handle : rig.handles()) {
        EXPECT_TRUE(handle->closed) << handle->path << " left open after its removal";
    }
}

TEST(HidrawBackendHotplugTest, NoAccessIsReportedOnceAndRetriedAtTheNextEvent) {
    // Messages are once per process: a keyboard no other test uses.
    const std::string keyboard = "usb-closed";
    Rig rig;
    const std::string path = rig.addNode(keyboard, {kControlUsage}, kControlOnlyDescriptor, EACCES);
    // The same keyboard's other interface: a real keyboard has several, and
    // its user is told once.
    const std::string consumer =
        rig.addNode(keyboard, {kConsumerUsage}, kConsumerWithoutIdsDescriptor, EACCES);

    ::testing::internal::CaptureStderr();
    ASSERT_TRUE(rig.start());
    rig.hotplugEvent();
    {
        Rig again;  // a second start in the same process says nothing new
        // Same key and same path as above, on a backend of its own, so only memory kept for the
        // whole process can hold the message back.
        again.addNode(keyboard, {kControlUsage}, kControlOnlyDescriptor, EACCES, path);
        ASSERT_TRUE(again.start());
    }
    const std::string printed = ::testing::internal::GetCapturedStderr();
    const std::string expected = "hidserv: the keyboard is at " + path +
                                 " but this user may not open it; install 70-tavrinex.rules "
                                 "(see README)\n";
    // The start of the output fixes the wording and names the first node; the newline count then
    // shows that nothing followed.
    EXPECT_EQ(printed.substr(0, expected.size()), expected);
    EXPECT_EQ(std::count(printed.begin(), printed.end(), '\n'), 1)
        << "one line for the keyboard, however many nodes and retries:\n"
        << printed;
    EXPECT_EQ(rig.backend().deviceCount(kControl), 0);

    // The rule was installed and `udevadm trigger` sent a change event.
    rig.setOpenError(path, 0);
    rig.setOpenError(consumer, 0);
    rig.hotplugEvent();
    EXPECT_EQ(rig.backend().deviceCount(kControl), 1);
    EXPECT_EQ(rig.sink().controlCounts(), (std::vector<int>{1}));
}

struct AccessSeen {
    int error;
    std::string node;
    bool operator==(const AccessSeen&) const = default;
};

AccessSeen accessProblemOf(Backend& backend) {
    // A starting text that no path has. It shows whether accessProblem clears the string when
    // nothing is refused: {0, ""} is expected then, and a string left alone would read
    // "unchanged".
    AccessSeen seen{0, "unchanged"};
    seen.error = backend.accessProblem(seen.node);
    return seen;
}

TEST(HidrawBackendHotplugTest, AccessProblemNamesTheRefusedNodeUntilItOpensOrGoes) {
    Rig rig;
    const std::string closed =
        rig.addNode("usb-refused-1", {kControlUsage}, kControlOnlyDescriptor, EACCES);
    ASSERT_TRUE(rig.start());
    EXPECT_EQ(accessProblemOf(rig.backend()), (AccessSeen{EACCES, closed}));
    EXPECT_EQ(rig.backend().deviceCount(kControl), 0);

    // The rule was installed; `udevadm trigger` sent a change event.
    rig.setOpenError(closed, 0);
    rig.hotplugEvent();
    EXPECT_EQ(rig.backend().deviceCount(kControl), 1);
    EXPECT_EQ(accessProblemOf(rig.backend()), (AccessSeen{0, ""}));
    EXPECT_EQ(rig.sink().controlCounts(), (std::vector<int>{1}));

    // Each change of what is refused is told, although no count changes:
    // a second keyboard that may not be opened arrives, then goes.
    const std::string second =
        rig.addNode("usb-refused-2", {kControlUsage}, kControlOnlyDescriptor, EPERM);
    rig.hotplugEvent();
    EXPECT_EQ(accessProblemOf(rig.backend()), (AccessSeen{EPERM, second}));
    // The second 1 is still the first keyboard. The call came because the refused node changed.
    EXPECT_EQ(rig.sink().controlCounts(), (std::vector<int>{1, 1}));
    rig.removeNode(second);
    rig.hotplugEvent();
    EXPECT_EQ(accessProblemOf(rig.backend()), (AccessSeen{0, ""}));
    EXPECT_EQ(rig.sink().controlCounts(), (std::vector<int>{1, 1, 1}));

    // A node that fails for another reason is no matter of permission.
    rig.addNode("usb-broken", {kControlUsage}, kControlOnlyDescriptor, EIO);
    rig.hotplugEvent();
    EXPECT_EQ(accessProblemOf(rig.backend()), (AccessSeen{0, ""}));
    // EIO, unlike EACCES and EPERM, adds neither an access problem nor a call.
    EXPECT_EQ(rig.sink().controlCounts(), (std::vector<int>{1, 1, 1}));
}

// The keyboard by what tells it from another of its kind: its serial
// number when it has one (wherever it is plugged in), else its USB port;
// nothing while no keyboard is open.
TEST(HidrawBackendHotplugTest, TheKeyboardIsNamedBySerialElseByPort) {
    Rig rig;
    ASSERT_TRUE(rig.start());
    EXPECT_EQ(rig.backend().keyboardName(), "");
    const std::string node =
        rig.addNode("/sys/devices/usb1/1-3", {kControlUsage}, kControlOnlyDescriptor);
    rig.hotplugEvent();
    EXPECT_EQ(rig.backend().keyboardName(), "port:/sys/devices/usb1/1-3");
    rig.removeNode(node);
    const std::string again =
        rig.addNode("/sys/devices/usb1/1-4", {kControlUsage}, kControlOnlyDescriptor);
    rig.setSerial(again, "0001A7");
    rig.hotplugEvent();
    EXPECT_EQ(rig.backend().keyboardName(), "serial:0001A7");
    rig.removeNode(again);
    rig.hotplugEvent();
    EXPECT_EQ(rig.backend().keyboardName(), "");
}

// ---- Writing ----

TEST(HidrawBackendWriteTest, WritesUseTheirOwnHandleNeverTheReadingOne) {
    Rig rig;
    const std::string node =
        rig.addNode("usb-1", {kConsumerUsage, kControlUsage, kLedUsage}, kSharedDescriptor);
    ASSERT_TRUE(rig.start());

    constexpr int kReports = 200;
    // The node's queue towards the device is short: take the outputs as
    // they come.
    std::thread device([&] {
        for (int i = 0; i < kReports; ++i) {
            ASSERT_EQ(rig.receiveOutput(node), report(0x04, 64, 0x33)) << "output " << i;
        }
    });
    std::thread writer([&] {
        for (int i = 0; i < kReports; ++i) {
            EXPECT_EQ(rig.backend().writeOutput(kControl, report(0x04, 64, 0x33), false), 1);
            // Ten times, at 0, 20 and so on to 180, feature calls go between the writes, since
            // they must use the writing handle too.
            if (i % 20 == 0) {
                Bytes feature = {0x06, 0, 0};
                EXPECT_EQ(rig.backend().getFeature(kControl, feature), 3);
                EXPECT_EQ(rig.backend().sendFeature(kControl, feature), 3);
            }
        }
    });
    // Runs while the writer works, so a backend that shared one handle for both would be likely to
    // overlap. The fill counts from 0 to 199 and fits in a byte.
    for (int i = 0; i < kReports; ++i) {
        rig.sendInput(node, report(0x04, 64, static_cast<std::uint8_t>(i)));
    }
    writer.join();
    device.join();
    EXPECT_EQ(rig.sink().waitForInputs(kReports).size(), static_cast<std::size_t>(kReports));

    const auto handles = rig.handlesOf(node);
    ASSERT_EQ(handles.size(), 2u);
    // The order of opening is not assumed: the handle that has been read from is the reading one.
    // If both had been, the check for 0 reads on the other would fail.
    const auto& reading = handles[0]->reads > 0 ? handles[0] : handles[1];
    const auto& writing = handles[0]->reads > 0 ? handles[1] : handles[0];
    EXPECT_GT(reading->reads, 0);
    EXPECT_EQ(reading->writes, 0);
    EXPECT_EQ(reading->features, 0);
    EXPECT_EQ(writing->reads, 0);
    EXPECT_EQ(writing->writes, kReports);
    EXPECT_GT(writing->features, 0);
    for (const auto& handle : handles) {
        EXPECT_FALSE(handle->usedConcurrently);
    }
}

TEST(HidrawBackendWriteTest, WritesReachTheFirstOrEveryDevice) {
    Rig rig;
    const std::string first = rig.addNode("usb-1", {kControlUsage, kLedUsage}, kSharedDescriptor);
    const std::string second =
        rig.addNode("usb-1", {kControlUsage, kLedUsage}, kSharedDescriptor);  // same keyboard
    const std::string other = rig.addNode("usb-2", {kControlUsage, kLedUsage}, kSharedDescriptor);
    ASSERT_TRUE(rig.start());

    const Bytes command = report(0x04, 64, 0x42);
    EXPECT_EQ(rig.backend().writeOutput(kControl, command, false), 1);
    EXPECT_EQ(rig.receiveOutput(first), command);

    const Bytes bank = {0x05, 0x03};
    // Three nodes but two device keys, so 2 writes: first stands for usb-1 and other for usb-2.
    EXPECT_EQ(rig.backend().writeOutput(kLed, bank, true), 2);
    EXPECT_EQ(rig.receiveOutput(first), bank);
    EXPECT_EQ(rig.receiveOutput(other), bank);
    EXPECT_EQ(rig.receiveOutput(second, 0), std::nullopt) << "one write per device";

    // No node lists the consumer collection: a write reaches 0 devices, while getFeature fails
    // with -1.
    EXPECT_EQ(rig.backend().writeOutput(kConsumer, command, true), 0);
    Bytes feature = {0x06, 0};
    EXPECT_EQ(rig.backend().getFeature(kConsumer, feature), -1);

    // The first keyboard is unplugged and the monitor has not told yet.
    rig.removeNode(first);
    rig.removeNode(second);
    // The backend still has all three nodes in its list. Writes to the two closed ones fail and
    // the call goes on to usb-2, so the result is 1 and not 0.
    EXPECT_EQ(rig.backend().writeOutput(kControl, command, false), 1);
    EXPECT_EQ(rig.receiveOutput(other), command);
}

// ---- Stopping ----

TEST(HidrawBackendStopTest, StopEndsEveryThreadPromptly) {
    Rig rig;
    const std::string a = rig.addNode("usb-1", {kControlUsage}, kControlOnlyDescriptor);
    rig.addNode("usb-1", {kConsumerUsage}, kConsumerWithoutIdsDescriptor);
    rig.addNode("usb-2", {kConsumerUsage, kControlUsage, kLedUsage}, kSharedDescriptor);
    ASSERT_TRUE(rig.start());
    rig.sendInput(a, report(0x04, 64, 1));
    // An input that has come through shows that reading was under way before the stop.
    ASSERT_EQ(rig.sink().waitForInputs(1).size(), 1u);

    stopOrEndRun(rig.backend());

    const auto handles = rig.handles();
    // Three nodes with two handles each, one for reading and one for writing.
    EXPECT_EQ(handles.size(), 6u);
    for (const auto& handle : handles) {
        // The backend object still exists here, so the handles must be closed by stop() itself and
        // not by the destructor.
        EXPECT_TRUE(handle->closed) << handle->path;
        EXPECT_EQ(handle->busy, 0) << handle->path;
        EXPECT_FALSE(handle->badTimeout) << "reads must wait a short, bounded time";
    }
    EXPECT_EQ(rig.backend().deviceCount(kControl), 0);
    EXPECT_EQ(rig.backend().writeOutput(kControl, report(0x04, 64, 0), true), 0);
}

}  // namespace
}  // namespace tavrinex::hidserv
