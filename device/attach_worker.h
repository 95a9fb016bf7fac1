#pragma once
// What happens when keyboards arrive or go: one worker thread takes the
// device-count events in the order they came and, for each, reads the
// keyboard's factory key table and settings block and has the window reload
// (arrival), or closes the editors and hides the window (removal); then it
// waits for the window to be ready, sets the tray icon and opens the window
// on the first arrival.

#include <cstdint>
#include <functional>
#include <string>

#include "device/command_set.h"
#include "device/ordered_worker.h"

namespace tavrinex::device {

inline constexpr int kIconNoKeyboard = 128;
inline constexpr int kIconKeyboard = 141;
inline constexpr int kIconKeyboardState = 142;  // while the keyboard reports state 0x1811

// What the worker needs of the main window. Every call comes from the
// worker's thread; the window carries it out on its own thread. Calls that
// wait for the window thread return at once instead once the window is
// closing, so that a window going away never blocks the worker.
class AttachWindow {
  public:
    virtual ~AttachWindow() = default;
    // A keyboard arrived: the window reloads the configuration from it,
    // reading the keyboard on the calling thread while the window shows it
    // is busy. Returns once the window thread has taken in what was read.
    virtual void profileChanged() = 0;
    // The keyboard went: the window closes its editors and dialogs. Waits
    // until the window thread has done so.
    virtual void closeEditors() = 0;
    // Asks the window to open; returns at once.
    virtual void requestOpen() = 0;
    // The window's ready flag: set once its tray icon exists; the window
    // then calls AttachWorker::windowReady().
    virtual bool trayReady() const = 0;
    virtual void hideWindow() = 0;
    // Sets the tray icon and remembers it as the connection's icon.
    virtual void setConnectionIcon(int icon) = 0;
    // Shows a message box with OK (on the window thread) and waits for it.
    virtual void showMessageText(const std::string& text) = 0;
};

// Takes the keyboard's factory key table once it was read on arrival (the
// application hands it to the model). Called on the worker's thread.
using DefaultKeyTableRead = std::function<void(const KeyTable& table)>;

class AttachWorker {
  public:
    AttachWorker(AttachWindow& window, DefaultKeyTableRead defaultKeyTableRead);

    // A device-count event: handled after every earlier one.
    void deviceCountChanged(std::uint32_t count);
    // Waits until every event so far has been handled (for tests and exit).
    void waitIdle() { worker_.waitIdle(); }
    bool idle() const { return worker_.idle(); }
    // Drops what is queued; the event in hand ends at its next wait.
    void stop() { worker_.requestStop(); }
    // The window became ready (its tray icon exists): an event waiting for
    // that goes on.
    void windowReady() { worker_.wake(); }

  private:
    void handle(std::uint32_t count);

    AttachWindow& window_;
    DefaultKeyTableRead defaultKeyTableRead_;
    OrderedWorker worker_;  // last: stops before the rest goes
};

}  // namespace tavrinex::device
