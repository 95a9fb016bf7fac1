/*
 * Connects the HID service library's callback to the rest of the program. Subscribing and bank
 * writes all name OnHidServEvent as callback, and the tag given with the request decides there
 * where an event goes. Unit ids live in AppShared so that a new request can end the one before it.
 * Two atomics, the receiver and a count of callbacks in progress, let the receiver be replaced
 * while library threads run.
 */
#include "device/device_events.h"

#include <atomic>
#include <chrono>
#include <cstring>
#include <thread>

#include "app/app_shared.h"
#include "device/hidserv_binding.h"
#include "device/selectors.h"
#include "device/transport.h"

namespace tavrinex::device {

namespace {

std::atomic<DeviceNotifications*> g_receiver{nullptr};
// Library threads inside a call of the receiver.
std::atomic<int> g_inFlight{0};

void subscribe(const HidServSelector& selector, std::uint32_t tag,
               std::atomic<std::uint32_t>& storedUnitId) {
    const HidServLibrary* lib = hidServ();
    if (lib == nullptr) {
        return;
    }
    // The old request ends before the new one is made, so the channel does not have two requests
    // delivering the same events.
    lib->DeleteRequestFromUnitId(storedUnitId.load());
    std::uint32_t unitId = 0;
    lib->RequestAsyncRead(&selector, &OnHidServEvent, tag,
                          HidServRequestCheck(&selector, &OnHidServEvent, tag, nullptr, 0),
                          &unitId);
    storedUnitId.store(unitId);
}

}  // namespace

void setDeviceNotifications(DeviceNotifications* receiver,
                            const std::function<void()>& whileWaiting) {
    // The store must come before the wait, or new callbacks could keep picking up the old
    // receiver. Not to be called from inside a receiver's call: that call is itself counted, so
    // the loop would never end.
    g_receiver.store(receiver);
    // A thread that counted itself in before the store may still hold the
    // old receiver; one that counts itself in after it sees the new one.
    while (g_inFlight.load() > 0) {
        if (whileWaiting) {
            whileWaiting();
        }
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
}

void SubscribeConsumer() {
    subscribe(kConsumerSelector, HIDSERV_TAG_CONS, appShared().consumerUnitId);
}

void SubscribeControl() {
    subscribe(kControlSelector, HIDSERV_TAG_CTRL, appShared().controlUnitId);
}

void SendBankState() {
    const HidServLibrary* lib = hidServ();
    if (lib == nullptr) {
        return;
    }
    AppShared& shared = appShared();
    lib->DeleteRequestFromUnitId(shared.ledUnitId.load());
    // A local copy of the payload, so the check value and the request are given the same bytes
    // even if the bank flips meanwhile.
    const std::array<std::uint8_t, 2> payload = shared.ledPayload.bytes();
    std::uint32_t unitId = 0;
    lib->RequestStatusWrite(&kLedSelector, &OnHidServEvent, HIDSERV_TAG_LED, payload.data(),
                            payload.size(),
                            HidServRequestCheck(&kLedSelector, &OnHidServEvent, HIDSERV_TAG_LED,
                                                payload.data(), payload.size()),
                            &unitId);
    shared.ledUnitId.store(unitId);
}

extern "C" int OnHidServEvent(const HidServEvent* event) {
    if (event == nullptr || event->request == nullptr) {
        return 1;
    }
    const HidServRequest& request = *event->request;
    // Counted in before the receiver is loaded. The other way round, setDeviceNotifications could
    // see 0 and return while this thread still held the old receiver. Leave counts out again on
    // every way out.
    g_inFlight.fetch_add(1);
    struct Leave {
        ~Leave() { g_inFlight.fetch_sub(1); }
    } leave;
    DeviceNotifications* receiver = g_receiver.load();
    if (event->kind == HIDSERV_EVENT_INPUT && request.tag == HIDSERV_TAG_CONS) {
        if (receiver != nullptr && request.report != nullptr &&
            request.report->usageCode != nullptr) {
            std::uint16_t code;
            // Copied bytewise, since the report's pointer need not be aligned for a 16-bit read.
            std::memcpy(&code, request.report->usageCode, sizeof code);
            receiver->consumerCode(code);
        }
    } else if (event->kind == HIDSERV_EVENT_INPUT && request.tag == HIDSERV_TAG_CTRL) {
        // Needs no receiver, so command replies arrive even when none is installed.
        ReplyIntake(request.data, request.count);
    } else if (event->kind == HIDSERV_EVENT_DEVICE_COUNT && request.tag == HIDSERV_TAG_CTRL) {
        if (receiver != nullptr) {
            receiver->deviceCountChanged(request.count);
        }
    }
    return 1;
}

}  // namespace tavrinex::device
