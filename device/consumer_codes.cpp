/*
 * Sorts the keyboard's unprompted codes into bank, lighting and tray-icon work; tray changes go
 * through a worker so that the library's thread need not wait for them.
 */
#include "device/consumer_codes.h"

#include <chrono>
#include <thread>

#include "app/app_shared.h"
#include "device/attach_worker.h"
#include "device/device_events.h"

namespace tavrinex::device {

void ConsumerCodes::handle(std::uint16_t code) {
    switch (code) {
        case kConsumerBankKey: {
            // Flipped first, because SendBankState sends whatever the shared payload holds.
            const int bank = appShared().ledPayload.flipBank();
            SendBankState();
            window_.bankLedChanged();
            window_.showBank(bank);
            break;
        }
        case kConsumerLightingChanged:
            window_.reloadLightingSoon();
            break;
        case kConsumerStateOn:
        case kConsumerStateOff:
            trayIcons_.queue([this, on = code == kConsumerStateOn] {
                // The connection icon is asked for when the job runs, so it reflects an attach or
                // removal that came after queuing.
                window_.setTrayIcon(on ? kIconKeyboardState : window_.connectionIcon());
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            });
            break;
        default:
            break;
    }
}

}  // namespace tavrinex::device
