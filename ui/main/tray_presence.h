#pragma once
// The window's life in the tray: the tray icon and its menu, hiding at start-up, opening on
// request, and the connection icon.

#include <QObject>

#include <atomic>

#include "device/attach_worker.h"
#include "ui/main/tray_icon.h"
#include "ui/main/tray_presence_host.h"

namespace tavrinex::ui {

class TrayPresence : public QObject {
    Q_OBJECT

  public:
    explicit TrayPresence(TrayPresenceHost& host);

    // Adds the tray icon and hides the window to it (once the event loop
    // runs); from then on the presence is ready.
    void start();
    // Set once the tray icon exists (read from any thread).
    bool ready() const { return ready_.load(); }
    void setNotReady() { ready_.store(false); }

    // Shows the window, unless no keyboard is attached (then says so).
    void openWindow();
    // Shows the window on screen and in front (the keyboard is known to be
    // there).
    void showWindow();
    // Opens the window as asked by the attach worker or another instance,
    // and, once per attachment, says how to update the keyboard's firmware
    // when it is too old.
    void openOnRequest();
    // Firmware up to this version is too old (the vendor's current
    // firmware is V0101).
    static constexpr unsigned kLastOldFirmware = 0x0100;

    // The icon's tip and menu in the language of `languageIndex`.
    void applyLanguage(int languageIndex);

    // From any thread; carried out on the window thread.
    void hideSoon();
    void setConnectionIcon(int icon);
    void setStateIcon(int icon);
    // The icon last set for the connection (from any thread).
    int connectionIcon() const { return connectionIcon_.load(); }

    CTrayIcon& trayIcon() { return tray_; }

  private:
    TrayPresenceHost& host_;
    CTrayIcon tray_;
    std::atomic<bool> ready_{false};
    std::atomic<int> connectionIcon_{device::kIconNoKeyboard};
    // The old firmware was told about for the keyboard attached now.
    std::atomic<bool> firmwareTold_{false};
};

}  // namespace tavrinex::ui
