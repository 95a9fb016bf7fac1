#pragma once
// Whether a keyboard that is plugged in may not be opened by this user (its
// hidraw node lacks the access rule), as the HID service library saw it.

#include <optional>
#include <string>

namespace tavrinex::device {

struct KeyboardAccessProblem {
    std::string node;  // e.g. "/dev/hidraw3"
    // The errno of the refused open: EACCES or EPERM for a node this user
    // may not open; EINVAL for one that is not what it should be (the
    // virtual keyboard's state file is a FIFO, a device or a folder).
    int error = 0;

    bool permissionRefused() const;
};

// The first node of the keyboard that could not be opened for lack of
// permission at the library's last look; nullopt when there is none, or
// when the library cannot tell.
std::optional<KeyboardAccessProblem> keyboardAccessProblem();

// What the window says while no keyboard can be used: none is plugged in,
// or the one there may not (or cannot) be opened, in `language`.
std::string keyboardAbsenceText(const std::optional<KeyboardAccessProblem>& problem, int language);

// What tells the attached keyboard from another of its kind, as the HID
// service library names it (its USB serial number, else its USB port, or
// the virtual keyboard's state file); empty when none is attached or the
// library cannot tell (an older one).
[[nodiscard]] std::string attachedKeyboardName();

// Whether the bound library tells of such nodes at all (an older one does
// not): only then does "no problem" mean that none is plugged in.
[[nodiscard]] bool libraryTellsAccessProblems();

}  // namespace tavrinex::device
