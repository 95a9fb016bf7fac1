#include "ui/controls/window_drag.h"

namespace tavrinex::ui {

void WindowDrag::press(QPoint pointer, QPoint windowTopLeft, bool onBackground) {
    state_ = onBackground ? State::Armed : State::Idle;
    pressPointer_ = pointer;
    offset_ = pointer - windowTopLeft;
}

WindowDrag::Motion WindowDrag::motion(QPoint pointer, bool leftHeld) {
    if (!leftHeld) {
        // The release went elsewhere (another window, a grab): the gesture
        // is over, and the window does not follow a free pointer.
        state_ = State::Idle;
        return {};
    }
    switch (state_) {
        case State::Idle:
            return {};
        case State::Armed:
            if ((pointer - pressPointer_).manhattanLength() < threshold_) {
                return {};
            }
            state_ = State::Moving;
            return {Step::Begin, pointer - offset_};
        case State::Moving:
            return {Step::Follow, pointer - offset_};
    }
    return {};
}

}  // namespace tavrinex::ui
