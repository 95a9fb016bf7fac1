#pragma once
// The library's device notifications: arrival, removal, the consumer-key stream.

#include <cstdint>
#include <functional>

#include "hidserv/hidserv_api.h"

namespace tavrinex::device {

// Receives what the keyboard and the library report on their own: consumer
// codes (bank key 0x02FF, lighting changed 0x0401, states 0x1810/0x1811 …)
// and changes of the number of attached keyboards. The main window
// implements it; both calls come on the library's threads.
class DeviceNotifications {
  public:
    virtual ~DeviceNotifications() = default;
    virtual void consumerCode(std::uint16_t code) = 0;
    virtual void deviceCountChanged(std::uint32_t count) = 0;
};

// Installs the receiver (null: consumer codes and count changes are
// ignored, command replies still reach the transport). Returns once no
// library thread is still calling the previous receiver; `whileWaiting`
// runs meanwhile (the window handles its messages there, since a call in
// progress may wait for it).
void setDeviceNotifications(DeviceNotifications* receiver,
                            const std::function<void()>& whileWaiting = {});

// Subscribe the consumer and control channels; each first ends the
// channel's previous request. The unit ids are kept in the shared state.
void SubscribeConsumer();
void SubscribeControl();
// Writes the G-key bank payload of the shared state to the LED collection,
// ending the previous LED request first.
void SendBankState();

// The one callback the library calls: command replies go to the transport,
// consumer codes and count changes to the installed receiver. Returns 1.
extern "C" int OnHidServEvent(const HidServEvent* event);

}  // namespace tavrinex::device
