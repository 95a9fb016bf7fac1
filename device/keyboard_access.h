#pragma once
// Whether a keyboard that is plugged in may not be opened by this user (its
// hidraw node lacks the access rule), as the HID service library saw it.

#include <optional>
#include <string>

namespace tavrinex::device {

struct KeyboardAccessProblem {
    std::string node;  // e.g. "/dev/hidraw3"
    int error = 0;     // the errno of the refused open (EACCES, EPERM)
};

// The first node of the keyboard that could not be opened for lack of
// permission at the library's last look; nullopt when there is none, or
// when the library cannot tell.
std::optional<KeyboardAccessProblem> keyboardAccessProblem();

// Whether the bound library tells of such nodes at all (an older one does
// not): only then does "no problem" mean that none is plugged in.
[[nodiscard]] bool libraryTellsAccessProblems();

}  // namespace tavrinex::device
