#pragma once
// What the main window does when the keyboard reports a consumer code on
// its own: the bank key flips the G-key bank, a lighting change has the
// lighting re-read, and the states 0x1810/0x1811 switch the tray icon.

#include <cstdint>

#include "device/ordered_worker.h"

namespace tavrinex::device {

inline constexpr std::uint16_t kConsumerBankKey = 0x02FF;
inline constexpr std::uint16_t kConsumerLightingChanged = 0x0401;
inline constexpr std::uint16_t kConsumerStateOff = 0x1810;
inline constexpr std::uint16_t kConsumerStateOn = 0x1811;

// What the handling needs of the window. Calls come from the library's
// threads; the window carries them out on its own thread. Only
// bankLedChanged waits for it (and not once the window is closing).
class ConsumerWindow {
  public:
    virtual ~ConsumerWindow() = default;
    // The bank indicator and the G-key captions for bank 0 (A) or 1 (B).
    virtual void showBank(int bank) = 0;
    // The bank changed: the window marks the G keys of the new bank. Waits
    // until the window thread has done so.
    virtual void bankLedChanged() = 0;
    // The lighting changed on the keyboard: the window reads it again as
    // soon as it can. Returns at once.
    virtual void reloadLightingSoon() = 0;
    // Sets the tray icon without changing the remembered connection icon.
    virtual void setTrayIcon(int icon) = 0;
    // The icon last set for the connection (attached or not).
    virtual int connectionIcon() const = 0;
};

class ConsumerCodes {
  public:
    explicit ConsumerCodes(ConsumerWindow& window) : window_(window) {}

    // On the library's thread.
    void handle(std::uint16_t code);
    // Waits until every tray-icon change so far has been made.
    void waitIdle() { trayIcons_.waitIdle(); }
    bool idle() const { return trayIcons_.idle(); }

  private:
    ConsumerWindow& window_;
    OrderedWorker trayIcons_;  // one change at a time, in order
};

}  // namespace tavrinex::device
