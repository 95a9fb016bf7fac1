#pragma once
// The macro recorder: while it runs, every key press and release of the
// program becomes a macro event with the pause before it, held keys record
// once, and the Win keys are kept from the desktop.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <set>

#include <QTimer>

#include "model/key_tables.h"
#include "model/macro.h"
#include "ui/editors/key_hook.h"

namespace tavrinex::ui {

class MacroRecorder {
  public:
    // Milliseconds of a steady clock; the pauses are measured with it.
    using Clock = std::function<std::uint64_t()>;
    // Takes each recorded event with the pause that follows it.
    using EventSink = std::function<void(const model::MacroEvent& event, std::uint32_t pause)>;
    // Whether the real pauses are recorded (else 50 ms each); asked at each event.
    using DelaysOption = std::function<bool()>;
    // How many more events the macro can take.
    using Room = std::function<std::size_t()>;
    // Called when a key press no longer fits with the releases it needs;
    // the owner stops the recording and says why.
    using Full = std::function<void()>;

    MacroRecorder(EventSink sink, DelaysOption recordDelays);
    ~MacroRecorder();
    MacroRecorder(const MacroRecorder&) = delete;
    MacroRecorder& operator=(const MacroRecorder&) = delete;

    // Starts the pause clock with no key held and takes the keys.
    void start();
    // Lets the keys go; false when it was not recording. Keys still held
    // get their releases recorded, so that the macro never leaves a key
    // down on the keyboard when it plays.
    bool stop();
    // Without a room, every press fits.
    void setRoom(Room room, Full full) {
        room_ = std::move(room);
        full_ = std::move(full);
    }
    // Forgets that a recording runs without letting the keys go (a new
    // opening of the editor).
    void markStopped() {
        recording_ = false;
        heldBack_.reset();
        releaseTimer_.stop();
    }
    bool recording() const { return recording_; }

    // The key hook's handler; true swallows the key.
    bool recordKey(const KeyStroke& stroke);
    void setClock(Clock clock) { clock_ = std::move(clock); }
    KeyHook& hook() { return hook_; }

  private:
    // A release waits until the next key (or a moment) shows it was not
    // half of an auto-repeat the window system failed to mark.
    struct HeldBackRelease {
        model::KeyCode key = 0;
        std::uint64_t eventTime = 0;
        std::uint64_t clockTime = 0;
    };

    void record(model::KeyCode key, bool press);
    void emitEvent(model::KeyCode key, bool press, std::uint64_t clockTime);
    void flushRelease();
    // Events the keys now held still owe: their releases (a key that reports
    // only its release records its press then too).
    std::size_t owedEvents() const;
    // Whether a press and its release fit beside what is owed; tells the
    // owner when not.
    bool roomForPress();

    EventSink sink_;
    DelaysOption recordDelays_;
    Room room_;
    Full full_;
    Clock clock_;
    bool recording_ = false;
    std::uint64_t lastEventTime_ = 0;
    std::set<model::KeyCode> keysDown_;
    model::KeyCode lastWinPress_ = 0;
    std::optional<HeldBackRelease> heldBack_;
    QTimer releaseTimer_;
    KeyHook hook_;
};

}  // namespace tavrinex::ui
