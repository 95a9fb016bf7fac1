// Keyboards arriving and going, and the codes the keyboard reports on its
// own, as the main window sees them: through a fake window on the virtual
// keyboard's real events.
#include "device/attach_worker.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

#include "app/app_paths.h"
#include "app/app_shared.h"
#include "device/consumer_codes.h"
#include "device/device_events.h"
#include "device/virtual_keyboard_fixture.h"
#include "model/key_button_marks.h"
#include "model/key_function.h"
#include "support/process_state.h"

namespace tavrinex::device {
namespace {

// The window calls the worker and the consumer codes make, in order.
enum class Message { Profile, CloseEditors, Open, BankLed };

// Stands in for the main window on both sides. Device events enter through consumerCode and
// deviceCountChanged and go on to the codes or the worker, which call back into the window
// methods. Those record the call under the mutex and wake waitFor, so a test can follow what other
// threads do.
class FakeWindow : public AttachWindow, public ConsumerWindow, public DeviceNotifications {
  public:
    FakeWindow() : worker(*this, model::setDefaultKeyTable), codes(*this) {}

    // AttachWindow
    void profileChanged() override {
        record([&] { messages.push_back(Message::Profile); });
    }
    void closeEditors() override {
        record([&] { messages.push_back(Message::CloseEditors); });
    }
    void requestOpen() override {
        record([&] { messages.push_back(Message::Open); });
    }
    // Read without the mutex; the flag is atomic because the test thread sets it while the worker
    // may be asking.
    bool trayReady() const override { return ready.load(); }
    void hideWindow() override {
        record([&] { ++hidden; });
    }
    // Keeps the icon twice: as the current connection, which connectionIcon returns, and in the
    // list of icons shown. setTrayIcon adds to the list alone, so a passing state icon does not
    // change what the connection is.
    void setConnectionIcon(int icon) override {
        record([&] {
            connection = icon;
            icons.push_back(icon);
        });
    }
    void showMessageText(const std::string& text) override {
        record([&] { texts.push_back(text); });
    }
    // ConsumerWindow
    void showBank(int bank) override {
        record([&] { banks.push_back(bank); });
    }
    void bankLedChanged() override {
        record([&] { messages.push_back(Message::BankLed); });
    }
    void reloadLightingSoon() override {
        record([&] { ++lightingReloads; });
    }
    void setTrayIcon(int icon) override {
        record([&] { icons.push_back(icon); });
    }
    int connectionIcon() const override {
        std::lock_guard lock(mutex);
        return connection;
    }
    // DeviceNotifications
    void consumerCode(std::uint16_t code) override { codes.handle(code); }
    void deviceCountChanged(std::uint32_t count) override { worker.deviceCountChanged(count); }

    // Waits (up to two seconds) until `done` holds of what was recorded.
    bool waitFor(const std::function<bool()>& done) {
        // The condition runs with the mutex held, so it must read the members directly. Calling
        // locked, or the fixture's messages() or icons(), inside it would lock the same mutex a
        // second time on one thread. The result is false if the time runs out first.
        std::unique_lock lock(mutex);
        return changed.wait_for(lock, std::chrono::seconds(2), done);
    }
    // The function's result is returned by value, so a list handed out here is a copy that can be
    // compared after the mutex is released.
    template <typename Function>
    auto locked(Function&& function) {
        std::lock_guard lock(mutex);
        return function();
    }

    std::atomic<bool> ready{true};
    mutable std::mutex mutex;
    std::condition_variable changed;
    std::vector<Message> messages;
    std::vector<int> icons;
    std::vector<int> banks;
    int lightingReloads = 0;
    std::vector<std::string> texts;
    int hidden = 0;
    int connection = kIconNoKeyboard;
    // Declared after the mutex and the records, so both are built last and destroyed first; what
    // they call back into still exists for as long as they do.
    AttachWorker worker;
    ConsumerCodes codes;

  private:
    template <typename Function>
    void record(Function&& change) {
        {
            std::lock_guard lock(mutex);
            change();
        }
        // Notified after the lock is released, so that a woken waiter can take the mutex at once.
        changed.notify_all();
    }
};

constexpr Message kProfile = Message::Profile;
constexpr Message kCloseEditors = Message::CloseEditors;
constexpr Message kOpen = Message::Open;
constexpr Message kBankLed = Message::BankLed;

class DeviceNotificationsTest : public tavrinex::testing::VirtualKeyboardTest {
  protected:
    void SetUp() override {
        // The virtual keyboard is set up first, and the window is registered for events just after
        // it has been built.
        VirtualKeyboardTest::SetUp();
        appPaths().executableFolder = TAVRINEX_BIN_DIR;  // language texts
        window_ = std::make_unique<FakeWindow>();
        setDeviceNotifications(window_.get());
    }
    void TearDown() override {
        // Events are cut off before the window is destroyed, so that none is delivered to an
        // object that is gone.
        setDeviceNotifications(nullptr);
        window_.reset();
        tavrinex::testing::resetProcessState();
    }
    // The first event of a start: the count the library reports.
    void start(std::uint32_t count) {
        // Passes the count in directly, as the library would, and waits for the worker to finish,
        // so the records can be checked without waitFor.
        window_->deviceCountChanged(count);
        window_->worker.waitIdle();
    }
    std::vector<Message> messages() {
        return window_->locked([&] { return window_->messages; });
    }
    std::vector<int> icons() {
        return window_->locked([&] { return window_->icons; });
    }

    std::unique_ptr<FakeWindow> window_;
};

TEST_F(DeviceNotificationsTest, TheFirstArrivalReadsTheKeyboardAndOpensTheWindowOnce) {
    start(1);
    EXPECT_EQ(messages(), (std::vector<Message>{kProfile, kOpen}));
    EXPECT_EQ(icons(), (std::vector<int>{kIconKeyboard}));
    // 255 times 128 is 32640, a value read from the keyboard on arrival.
    EXPECT_EQ(appShared().macroAreaCapacity.load(), 255u * 128u);
    EXPECT_TRUE(appShared().openedOnce.load());
    EXPECT_EQ(appShared().lastDeviceCount.load(), 1u);

    // The same count again: nothing.
    start(1);
    EXPECT_EQ(messages().size(), 2u);

    // Unplugged: editors closed, window hidden, icon 128, profile unknown.
    appShared().currentProfile.store(2);
    keyboard().unplug();
    // The removal is reported from another thread, so waitIdle alone could return before the event
    // has come in. The second icon shows that the worker has taken it up; waitIdle then covers the
    // rest of its work.
    ASSERT_TRUE(window_->waitFor([&] { return window_->icons.size() == 2; }));
    window_->worker.waitIdle();
    EXPECT_EQ(messages(), (std::vector<Message>{kProfile, kOpen, kCloseEditors}));
    EXPECT_EQ(icons(), (std::vector<int>{kIconKeyboard, kIconNoKeyboard}));
    EXPECT_EQ(window_->locked([&] { return window_->hidden; }), 1);
    // The profile was set to 2 before unplugging, so -1 shows that the removal itself cleared it.
    EXPECT_EQ(appShared().currentProfile.load(), -1);

    // Back again: reloaded, but the window is not opened a second time.
    keyboard().plug();
    ASSERT_TRUE(window_->waitFor([&] { return window_->icons.size() == 3; }));
    // There is no second kOpen, because openedOnce is still set from the first arrival.
    EXPECT_EQ(messages(), (std::vector<Message>{kProfile, kOpen, kCloseEditors, kProfile}));
    EXPECT_EQ(icons().back(), kIconKeyboard);
}

TEST_F(DeviceNotificationsTest, AStartWithoutKeyboardNeverOpensTheWindowByItself) {
    appShared().openedOnce.store(true);  // set by a start that found no keyboard
    start(0);
    EXPECT_TRUE(messages().empty());
    // The flag set above makes this arrival look like a later one: the profile is read, but no
    // opening is asked for.
    start(1);
    EXPECT_EQ(messages(), (std::vector<Message>{kProfile}));
}

TEST_F(DeviceNotificationsTest, TheWorkerWaitsForTheWindowToBeReady) {
    window_->ready.store(false);
    window_->deviceCountChanged(1);
    // The profile message comes before the wait for the window, while the icon and the opening
    // come after it. Its arrival therefore shows that the worker has started and should now be
    // held up.
    ASSERT_TRUE(window_->waitFor([&] { return !window_->messages.empty(); }));
    // Gives a worker that did not wait enough time to set the icon and so fail the next check.
    std::this_thread::sleep_for(std::chrono::milliseconds(120));
    EXPECT_TRUE(icons().empty());  // still waiting
    EXPECT_EQ(messages().size(), 1u);
    window_->ready.store(true);
    window_->worker.waitIdle();
    EXPECT_EQ(messages(), (std::vector<Message>{kProfile, kOpen}));
    EXPECT_EQ(icons(), (std::vector<int>{kIconKeyboard}));
}

TEST_F(DeviceNotificationsTest, AFailedFactoryTableReadIsShownAndTheOldTableKept) {
    // A copy taken before the arrival, because the read under test would replace the table in
    // place.
    const model::KeyTable before = model::defaultKeyTable();
    keyboard().injectFault(HIDSERV_FAULT_ERROR_STATUS, 3, 0xFF);  // three tries
    start(1);
    const std::vector<std::string> texts = window_->locked([&] { return window_->texts; });
    // The failure is reported once, not once per try. The wording belongs to the language texts,
    // so it is not compared here.
    ASSERT_EQ(texts.size(), 1u);
    EXPECT_NE(texts[0], "#Error");
    EXPECT_EQ(model::defaultKeyTable(), before);
    EXPECT_EQ(appShared().macroAreaCapacity.load(), 255u * 128u);  // the settings still read
    EXPECT_EQ(messages().front(), kProfile);
}

TEST_F(DeviceNotificationsTest, TheBankKeyFlipsTheBankAndTheKeyboardsLight) {
    std::vector<std::vector<std::uint8_t>> payloads;
    for (int press = 0; press < 2; ++press) {
        keyboard().pressBankKey();
        // Each press is waited for before the next, as the payload in between has to be read. It
        // is read as soon as showBank is recorded, so the new payload must reach the keyboard
        // before that call.
        ASSERT_TRUE(window_->waitFor([&] { return window_->banks.size() == press + 1u; }));
        std::vector<std::uint8_t> payload(2);
        keyboard().ledPayload(payload.data(), 2);
        payloads.push_back(payload);
    }
    // The lowest bit of the second byte is the bank: the first press gives 0x03 for bank 1, the
    // second 0x02 for bank 0.
    EXPECT_EQ(payloads, (std::vector<std::vector<std::uint8_t>>{{0x05, 0x03}, {0x05, 0x02}}));
    EXPECT_EQ(window_->locked([&] { return window_->banks; }), (std::vector<int>{1, 0}));
    EXPECT_EQ(messages(), (std::vector<Message>{kBankLed, kBankLed}));
}

// The bank key flips the bank on the library's thread while the window
// thread reads it to mark and open the G keys: every read sees a whole
// payload (run under ThreadSanitizer to see a race on it).
TEST_F(DeviceNotificationsTest, TheBankIsReadWhileTheBankKeyFlipsIt) {
    constexpr int kPresses = 40;
    // The reader shares nothing with the library's thread but the payload.
    std::atomic<bool> stop{false};
    std::atomic<int> torn{0};
    std::thread reader([&] {
        // Relaxed order is enough for a plain flag and counter. It also creates no ordering
        // between the threads that could hide a race on the payload from ThreadSanitizer.
        while (!stop.load(std::memory_order_relaxed)) {
            const std::array<std::uint8_t, 2> payload = appShared().ledPayload.bytes();
            const int bank = model::currentGKeyBank();
            // Just 05 02 and 05 03 are whole payloads. The mask 0xFE drops the bank bit, so 0x03
            // and 0x02 both compare as 0x02.
            if (payload[0] != 0x05 || (payload[1] & 0xFE) != 0x02 || bank > 1) {
                torn.fetch_add(1, std::memory_order_relaxed);
            }
        }
    });
    for (int press = 0; press < kPresses; ++press) {
        keyboard().pressBankKey();
        ASSERT_TRUE(window_->waitFor([&] { return window_->banks.size() == press + 1u; }));
    }
    stop.store(true, std::memory_order_relaxed);
    reader.join();
    EXPECT_EQ(torn.load(), 0);
    // The bank starts at 0 and 40 is even, so it ends at 0. The list must read 1, 0, 1, 0 and so
    // on; a lost or doubled press would break the alternation.
    EXPECT_EQ(appShared().ledPayload.bank(), kPresses % 2);
    const std::vector<int> banks = window_->locked([&] { return window_->banks; });
    for (std::size_t n = 0; n < banks.size(); ++n) {
        EXPECT_EQ(banks[n], static_cast<int>((n + 1) % 2)) << "press " << n;
    }
}

TEST_F(DeviceNotificationsTest, OtherCodesStartTheLightingReloadOrSwitchTheTrayIcon) {
    // Recorded as the first icon, and also the one the tray has to return to after the state icon.
    window_->setConnectionIcon(kIconKeyboard);
    for (std::uint16_t code : {0x1801, 0x1804, 0x0401, 0x1811, 0x1810}) {
        keyboard().sendConsumer(code);
    }
    ASSERT_TRUE(window_->waitFor([&] { return window_->icons.size() == 3; }));
    // The third icon shows that the icon codes have arrived, but the lighting reload may still be
    // pending, so the codes are left to finish before it is counted.
    window_->codes.waitIdle();
    EXPECT_EQ(window_->locked([&] { return window_->lightingReloads; }), 1);
    EXPECT_EQ(icons(), (std::vector<int>{kIconKeyboard, kIconKeyboardState, kIconKeyboard}));
    EXPECT_TRUE(messages().empty());
    EXPECT_TRUE(window_->locked([&] { return window_->banks.empty(); }));
}

}  // namespace
}  // namespace tavrinex::device
