#pragma once
// Whether the program may put its own windows where it wants on screen.

namespace tavrinex::ui {

// True where only the compositor places top-level windows: under Wayland a
// client cannot move its windows (move() is ignored) nor learn where they
// are (mapToGlobal() counts from the window's own corner). A dialog that
// must sit at a given place goes inside its parent window there. False on
// X11 and the offscreen platform, where a window goes where it is moved.
bool compositorPlacesWindows();

}  // namespace tavrinex::ui
