/*
 * Checks, against the virtual keyboard, that consumer codes and device counts reach a registered
 * receiver, that the bank state gets to the LED collection, and that transactions from two threads
 * each receive their own answer. Notifications may arrive on another thread, so a Recorder gathers
 * them under a lock and the tests wait on it before they compare. The Recorder is a local of the
 * test that registers it, so it has to be unregistered before that test returns.
 */
#include "device/device_events.h"

#include <gtest/gtest.h>

#include <condition_variable>
#include <mutex>
#include <thread>

#include "app/app_shared.h"
#include "device/command_set.h"
#include "device/virtual_keyboard_fixture.h"

namespace tavrinex::device {
namespace {

using DeviceEvents = tavrinex::testing::VirtualKeyboardTest;

class Recorder : public DeviceNotifications {
  public:
    void consumerCode(std::uint16_t code) override {
        std::lock_guard lock(mutex_);
        codes_.push_back(code);
        changed_.notify_all();
    }
    void deviceCountChanged(std::uint32_t count) override {
        std::lock_guard lock(mutex_);
        counts_.push_back(count);
        changed_.notify_all();
    }
    std::vector<std::uint16_t> waitForCodes(std::size_t n) {
        std::unique_lock lock(mutex_);
        // On a timeout the call still returns whatever has arrived, so a lost report ends in a
        // failed comparison after five seconds instead of a hang. The predicate also counts codes
        // that came in before the wait began.
        changed_.wait_for(lock, std::chrono::seconds(5), [&] { return codes_.size() >= n; });
        return codes_;
    }
    std::vector<std::uint32_t> waitForCounts(std::size_t n) {
        std::unique_lock lock(mutex_);
        changed_.wait_for(lock, std::chrono::seconds(5), [&] { return counts_.size() >= n; });
        return counts_;
    }

  private:
    std::mutex mutex_;
    std::condition_variable changed_;
    std::vector<std::uint16_t> codes_;
    std::vector<std::uint32_t> counts_;
};

TEST_F(DeviceEvents, ConsumerCodesAndCountChangesReachTheReceiver) {
    Recorder recorder;
    setDeviceNotifications(&recorder);
    // The bank key shows up as code 0x02FF ahead of the two codes sent by hand, so the comparison
    // below fixes the order as well as the values.
    keyboard().pressBankKey();
    keyboard().sendConsumer(0x0401);
    keyboard().sendConsumer(0x1811);
    EXPECT_EQ(recorder.waitForCodes(3), (std::vector<std::uint16_t>{0x02FF, 0x0401, 0x1811}));

    keyboard().unplug();
    keyboard().plug();
    EXPECT_EQ(recorder.waitForCounts(2), (std::vector<std::uint32_t>{0, 1}));
    setDeviceNotifications(nullptr);
}

TEST_F(DeviceEvents, BankStateIsWrittenToTheLedCollection) {
    AppShared& shared = appShared();
    shared.ledPayload = {0x05, 0x03};
    SendBankState();
    const std::uint32_t first = shared.ledUnitId.load();
    std::uint8_t payload[4] = {};
    ASSERT_EQ(keyboard().ledPayload(payload, sizeof payload), 2);
    EXPECT_EQ(payload[0], 0x05);
    EXPECT_EQ(payload[1], 0x03);

    shared.ledPayload = {0x05, 0x02};
    SendBankState();
    EXPECT_NE(shared.ledUnitId.load(), first);  // the previous request was replaced
    ASSERT_EQ(keyboard().ledPayload(payload, sizeof payload), 2);
    EXPECT_EQ(payload[1], 0x02);
}

// Transactions from two threads while the keyboard sends consumer reports:
// each gets its own answer (run under ThreadSanitizer to see races).
TEST_F(DeviceEvents, ConcurrentTransactionsEachGetTheirOwnAnswer) {
    Recorder recorder;
    setDeviceNotifications(&recorder);
    constexpr int kRounds = 60;
    std::atomic<int> failures{0};
    std::thread reader([&] {
        for (int i = 0; i < kRounds; ++i) {
            KeyTable table{};
            failures += ReadKeyTableBlock(table, i % 3) == CommandResult::Ok ? 0 : 1;
        }
    });
    std::thread settings([&] {
        for (int i = 0; i < kRounds; ++i) {
            SettingsBlock block{};
            // Byte 11 is checked besides the result, so an Ok that carries the wrong bytes can
            // still count as a failure.
            failures += ReadSettingsBlock(block) == CommandResult::Ok && block[11] == 255 ? 0 : 1;
        }
    });
    for (int i = 0; i < kRounds; ++i) {
        keyboard().sendConsumer(0x1801);
    }
    reader.join();
    settings.join();
    EXPECT_EQ(failures.load(), 0);
    // The codes are all 0x1801, so only their number can tell whether one was lost.
    EXPECT_EQ(recorder.waitForCodes(kRounds).size(), static_cast<std::size_t>(kRounds));
    setDeviceNotifications(nullptr);
}

}  // namespace
}  // namespace tavrinex::device
