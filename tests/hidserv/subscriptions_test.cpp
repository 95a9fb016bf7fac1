/*
 * Subscribes a recording callback to collections, feeds in reports and device changes, and checks
 * which events arrive. The callback is a plain function, so it shares its results with the tests
 * through globals guarded by g_mutex, and g_changed wakes a test waiting for them. The fixture
 * empties the list before each test and supplies the device count that Subscriptions asks for. A
 * test can also have the callback end a subscription from within its own event.
 */
#include "hidserv/subscriptions.h"

#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>

namespace tavrinex::hidserv {
namespace {

constexpr Collection kControl{0x0C45, 0x5004, 0xFF1C, 0x0092};
constexpr Collection kConsumer{0x0C45, 0x5004, 0x000C, 0x0001};

// A copy of what one event carried, taken during the callback so that the later checks do not
// depend on the event's own pointers.
struct Seen {
    std::uint32_t kind;
    std::uint32_t tag;
    std::uint32_t count;
    std::vector<std::uint8_t> data;
    std::uint16_t usageCode;
    Clock::time_point at;
};

std::mutex g_mutex;
std::condition_variable g_changed;
std::vector<Seen> g_seen;
std::atomic<Subscriptions*> g_endFromCallback{nullptr};
std::atomic<std::uint32_t> g_unitToEnd{0};
std::atomic<bool> g_endedInCallback{false};

// The data and usage code are read for input events only; a device count event leaves them empty
// and 0. The event is stored and announced before end() is called, and g_mutex is released by
// then.
int record(const HidServEvent* event) {
    const HidServRequest& request = *event->request;
    Seen seen{event->kind, request.tag, request.count, {}, 0, Clock::now()};
    if (event->kind == HIDSERV_EVENT_INPUT) {
        seen.data.assign(request.data, request.data + request.count);
        seen.usageCode = *request.report->usageCode;
    }
    {
        std::lock_guard lock(g_mutex);
        g_seen.push_back(std::move(seen));
    }
    g_changed.notify_all();
    // The exchange clears the pointer, so only one event triggers the ending, however many follow.
    if (Subscriptions* subs = g_endFromCallback.exchange(nullptr)) {
        subs->end(g_unitToEnd.load());
        g_endedInCallback = true;
    }
    return 1;
}

// Returns as soon as n events are there, or after five seconds with whatever has come. The result
// can therefore be shorter or longer than n, and callers check the size themselves.
std::vector<Seen> waitFor(std::size_t n) {
    std::unique_lock lock(g_mutex);
    g_changed.wait_for(lock, std::chrono::seconds(5), [&] { return g_seen.size() >= n; });
    return g_seen;
}

class SubscriptionsTest : public ::testing::Test {
  protected:
    void SetUp() override {
        std::lock_guard lock(g_mutex);
        g_seen.clear();
    }
    // Declared before subs_ so that it is built first and destroyed last, because the lambda in
    // subs_ reads it.
    std::atomic<int> devices_{1};
    Subscriptions subs_{[this](const Collection&) { return devices_.load(); }};
};

TEST_F(SubscriptionsTest, DeliversReportsInOrderToMatchingSubscriptionsOnly) {
    const std::uint32_t control = subs_.subscribe(kControl, &record, HIDSERV_TAG_CTRL);
    const std::uint32_t consumer = subs_.subscribe(kConsumer, &record, HIDSERV_TAG_CONS);
    EXPECT_NE(control, 0u);
    EXPECT_NE(control, consumer);
    const std::uint8_t reply[4] = {4, 0, 0, 3};
    const std::uint8_t bank[3] = {2, 0xFF, 0x02};
    for (int i = 0; i < 20; ++i) {
        subs_.inputReport(kControl, reply, true, {});
    }
    subs_.inputReport(kConsumer, bank, true, {});
    const auto seen = waitFor(21);
    ASSERT_EQ(seen.size(), 21u);
    int controlEvents = 0;
    for (const Seen& s : seen) {
        if (s.tag == HIDSERV_TAG_CTRL) {
            ++controlEvents;
            EXPECT_EQ(s.data, std::vector<std::uint8_t>(std::begin(reply), std::end(reply)));
        } else {
            EXPECT_EQ(s.tag, HIDSERV_TAG_CONS);
            EXPECT_EQ(s.count, 3u);
            // The bytes 0xFF, 0x02 are read low byte first, which gives 0x02FF.
            EXPECT_EQ(s.usageCode, 0x02FF);  // the 16 bits after the report id
        }
    }
    EXPECT_EQ(controlEvents, 20);
}

TEST_F(SubscriptionsTest, HoldsAReportUntilItsDeliveryTime) {
    subs_.subscribe(kControl, &record, HIDSERV_TAG_CTRL);
    const std::uint8_t reply[2] = {4, 1};
    const Clock::time_point due = Clock::now() + std::chrono::milliseconds(20);
    subs_.inputReport(kControl, reply, true, due);
    const auto seen = waitFor(1);
    ASSERT_EQ(seen.size(), 1u);
    // The time was taken inside the callback, so this shows the report was not delivered early; it
    // sets no upper bound on the delay.
    EXPECT_GE(seen[0].at, due);
}

TEST_F(SubscriptionsTest, ReportsDeviceCountChangesOnlyWhenTheCountChanged) {
    subs_.subscribe(kControl, &record, HIDSERV_TAG_CTRL);
    // The count was already 1 at subscription. An event from this call would come first with count
    // 1 and fail the check for 0 below.
    subs_.devicesChanged();  // still 1: nothing
    devices_ = 0;
    subs_.devicesChanged();
    devices_ = 1;
    subs_.devicesChanged();
    const auto seen = waitFor(2);
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[0].kind, HIDSERV_EVENT_DEVICE_COUNT);
    EXPECT_EQ(seen[0].count, 0u);
    EXPECT_EQ(seen[1].count, 1u);
}

TEST_F(SubscriptionsTest, AnAccessChangeReportsTheCountEvenWhenItIsTheSame) {
    subs_.subscribe(kControl, &record, HIDSERV_TAG_CTRL);
    subs_.subscribe(kConsumer, &record, HIDSERV_TAG_CONS);
    devices_ = 0;
    subs_.devicesChanged();  // 1 -> 0 on both
    subs_.accessChanged();   // still 0: told again on both
    subs_.devicesChanged();  // still 0: nothing
    waitFor(4);
    // waitFor returns at the fourth event, two subscriptions times two reported changes, so a
    // surplus fifth would be missed without this pause.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));  // nothing more may come
    std::lock_guard lock(g_mutex);
    ASSERT_EQ(g_seen.size(), 4u);
    for (const Seen& s : g_seen) {
        EXPECT_EQ(s.kind, HIDSERV_EVENT_DEVICE_COUNT);
        EXPECT_EQ(s.count, 0u);
    }
}

TEST_F(SubscriptionsTest, EndedRequestsDeliverNothingAndMayEndThemselves) {
    const std::uint32_t id = subs_.subscribe(kControl, &record, HIDSERV_TAG_CTRL);
    // Set before the pointer, since the callback reads the id once it has seen the pointer.
    g_unitToEnd = id;
    g_endFromCallback = &subs_;
    const std::uint8_t reply[2] = {4, 1};
    subs_.inputReport(kControl, reply, true, {});
    waitFor(1);
    // The event is stored before the callback calls end(), so waitFor alone does not show that the
    // subscription is gone. Sending the next report earlier could still deliver it.
    while (!g_endedInCallback) {
        std::this_thread::yield();
    }
    subs_.inputReport(kControl, reply, true, {});  // the subscription ended itself
    EXPECT_FALSE(subs_.end(id));
    EXPECT_FALSE(subs_.end(0));

    const std::uint32_t oneShot = subs_.recordOneShot(&record);
    EXPECT_TRUE(subs_.end(oneShot));
    EXPECT_FALSE(subs_.end(oneShot));
    subs_.subscribe(kConsumer, &record, HIDSERV_TAG_CONS);
    subs_.recordOneShot(&record);
    // The first subscription and the first one-shot have already ended, which leaves the consumer
    // subscription and the second one-shot: 2.
    EXPECT_EQ(subs_.endAllFor(&record), 2);
    std::lock_guard lock(g_mutex);
    EXPECT_EQ(g_seen.size(), 1u);
}

}  // namespace
}  // namespace tavrinex::hidserv
