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
            // Only this thread changes the payload; bit 0 of byte 1 is the bank.
            std::array<std::uint8_t, 2>& payload = appShared().ledPayload;
            payload[1] ^= 0x01;
            SendBankState();
            target_.sendMessage(kMessageBankLed, kTagLed, 0);
            window_.showBank(payload[1] & 0x01);
            break;
        }
        case kConsumerLightingChanged:
            window_.startTimer(kTimerReloadLighting, 0);
            break;
        case kConsumerStateOn:
        case kConsumerStateOff:
            trayIcons_.queue([this, on = code == kConsumerStateOn] {
                window_.setTrayIcon(on ? kIconKeyboardState : window_.connectionIcon());
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            });
            break;
        default:
            break;
    }
}

}  // namespace tavrinex::device
