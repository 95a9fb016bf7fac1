#pragma once
// What the session-bus interface needs of the window it serves.

#include <string>

namespace tavrinex::ui {

class BusServiceHost {
  public:
    virtual ~BusServiceHost() = default;

    // Why a call cannot run now, in words for the caller; empty when it can.
    // `changing`: the call would change the keyboard. A change is refused
    // while the window holds one not yet applied; any call while a dialog
    // or editor of the window is open (it works on the same state).
    virtual std::string busyReason(bool changing) const = 0;
    // The window reads or writes the whole configuration off its thread (at
    // the keyboard's arrival, or again after a call's change): a call that
    // can wait for it does, instead of being refused.
    virtual bool readingOrWriting() const { return false; }
    // A call changed the keyboard: the window reads it again and shows what
    // it holds now (profile buttons, key marks, lighting panel), right after
    // the call has been answered.
    virtual void showKeyboardChanged() = 0;
};

}  // namespace tavrinex::ui
