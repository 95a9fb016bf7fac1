#pragma once
// When a press-and-drag on a window's background moves the window, and where to.

#include <QPoint>

#include <optional>

namespace tavrinex::ui {

// Follows one left-button gesture on a window. Only a press on the window's
// own background arms it (a press on a control belongs to the control); the
// window moves only once the pointer has gone `threshold` pixels (Manhattan
// length) with the button still held, so a click or a tap never moves it.
// Every release, a motion without the button held, or a lost gesture ends it.
class WindowDrag {
  public:
    enum class State { Idle, Armed, Moving };
    enum class Step { None, Begin, Follow };

    struct Motion {
        Step step = Step::None;
        QPoint windowPosition;  // for Begin and Follow: where the window goes
    };

    explicit WindowDrag(int threshold) : threshold_(threshold) {}

    // A left-button press at global `pointer` while the window's top-left
    // is at `windowTopLeft`.
    void press(QPoint pointer, QPoint windowTopLeft, bool onBackground);
    // The pointer is at global `pointer`; `leftHeld` says whether the left
    // button is down. Begin: the move starts now (the window's move may be
    // handed to the window system, then call end()); Follow: the window
    // follows the pointer.
    [[nodiscard]] Motion motion(QPoint pointer, bool leftHeld);
    // A release, a hidden window or a lost grab.
    void end() { state_ = State::Idle; }

    State state() const { return state_; }

  private:
    int threshold_;
    State state_ = State::Idle;
    QPoint pressPointer_;
    QPoint offset_;  // pointer minus the window's top-left at the press
};

}  // namespace tavrinex::ui
