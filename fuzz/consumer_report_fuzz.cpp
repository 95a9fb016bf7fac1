// The keyboard's consumer-control reports as any bytes, from the library's
// subscription to the main window: each report reaches the window once and
// in order, with the usage code its first two bytes after the report id
// hold (0 for a shorter report); the bank key flips the G-key bank and tells
// the window the new one, a lighting change has the lighting read again,
// the states 0x1810/0x1811 set the tray icon in the order they came, and
// every other code changes nothing.
//
// Input: reports, each one byte (bits 0-5 its length, bit 6: it starts with
// a report id) and then its bytes.
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <mutex>
#include <span>
#include <thread>
#include <vector>

#include "app/app_shared.h"
#include "device/attach_worker.h"
#include "device/consumer_codes.h"
#include "device/device_events.h"
#include "fuzz/fuzz_check.h"
#include "hidserv/subscriptions.h"
#include "hidserv/virtual_keyboard.h"

namespace {

using namespace tavrinex;

constexpr int kConnectionIcon = device::kIconKeyboard;

struct Seen {
    std::mutex mutex;
    std::vector<std::uint16_t> codes;
    std::vector<int> banks;
    int bankLeds = 0;
    int reloads = 0;
    std::vector<int> icons;
};

class Window final : public device::ConsumerWindow {
  public:
    explicit Window(Seen& seen) : seen_(seen) {}
    void showBank(int bank) override {
        const std::lock_guard lock(seen_.mutex);
        seen_.banks.push_back(bank);
    }
    void bankLedChanged() override {
        const std::lock_guard lock(seen_.mutex);
        ++seen_.bankLeds;
    }
    void reloadLightingSoon() override {
        const std::lock_guard lock(seen_.mutex);
        ++seen_.reloads;
    }
    void setTrayIcon(int icon) override {
        const std::lock_guard lock(seen_.mutex);
        seen_.icons.push_back(icon);
    }
    int connectionIcon() const override { return kConnectionIcon; }

  private:
    Seen& seen_;
};

// The main window's receiver: codes to the handling.
class Receiver final : public device::DeviceNotifications {
  public:
    Receiver(Seen& seen, device::ConsumerCodes& codes) : seen_(seen), codes_(codes) {}
    void consumerCode(std::uint16_t code) override {
        codes_.handle(code);
        // Counted once handled: a code seen has had all its effect but the
        // tray icon's, which waitIdle waits for.
        const std::lock_guard lock(seen_.mutex);
        seen_.codes.push_back(code);
    }
    void deviceCountChanged(std::uint32_t) override {}

  private:
    Seen& seen_;
    device::ConsumerCodes& codes_;
};

struct Rig {
    Seen seen;
    Window window{seen};
    device::ConsumerCodes codes{window};
    Receiver receiver{seen, codes};
    hidserv::Subscriptions subscriptions{[](const hidserv::Collection&) { return 1; }};

    Rig() {
        device::setDeviceNotifications(&receiver);
        subscriptions.subscribe(hidserv::kConsumerCollection, &device::OnHidServEvent,
                                HIDSERV_TAG_CONS);
    }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static Rig rig;
    std::span<const std::uint8_t> input(data, size);
    {
        const std::lock_guard lock(rig.seen.mutex);
        rig.seen.codes.clear();
        rig.seen.banks.clear();
        rig.seen.bankLeds = 0;
        rig.seen.reloads = 0;
        rig.seen.icons.clear();
    }
    const int bankBefore = appShared().ledPayload.bank();

    std::vector<std::uint16_t> sent;
    while (!input.empty() && sent.size() < 64) {
        const std::size_t length = std::min<std::size_t>(input[0] & 0x3F, input.size() - 1);
        const bool hasReportId = (input[0] & 0x40) != 0;
        const std::span<const std::uint8_t> report = input.subspan(1, length);
        input = input.subspan(1 + length);
        const std::size_t first = hasReportId ? 1 : 0;
        sent.push_back(report.size() >= first + 2
                           ? static_cast<std::uint16_t>(report[first] | report[first + 1] << 8)
                           : 0);
        rig.subscriptions.inputReport(hidserv::kConsumerCollection, report, hasReportId, {});
    }

    // Every report reaches the window, on the subscription's thread.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    for (;;) {
        {
            const std::lock_guard lock(rig.seen.mutex);
            if (rig.seen.codes.size() >= sent.size()) {
                break;
            }
        }
        FUZZ_CHECK(std::chrono::steady_clock::now() < deadline);
        std::this_thread::yield();
    }
    rig.codes.waitIdle();

    const std::lock_guard lock(rig.seen.mutex);
    FUZZ_CHECK(rig.seen.codes == sent);
    int bank = bankBefore;
    std::vector<int> banks;
    std::vector<int> icons;
    int reloads = 0;
    for (const std::uint16_t code : sent) {
        if (code == device::kConsumerBankKey) {
            bank ^= 1;
            banks.push_back(bank);
        } else if (code == device::kConsumerLightingChanged) {
            ++reloads;
        } else if (code == device::kConsumerStateOn) {
            icons.push_back(device::kIconKeyboardState);
        } else if (code == device::kConsumerStateOff) {
            icons.push_back(kConnectionIcon);
        }
    }
    FUZZ_CHECK(rig.seen.banks == banks);
    FUZZ_CHECK(rig.seen.bankLeds == static_cast<int>(banks.size()));
    FUZZ_CHECK(appShared().ledPayload.bank() == bank);
    FUZZ_CHECK(rig.seen.reloads == reloads);
    FUZZ_CHECK(rig.seen.icons == icons);
    return 0;
}
