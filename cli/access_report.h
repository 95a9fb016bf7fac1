#pragma once
// What the tool says when the keyboard is plugged in but this user may not
// open it: the node, the reason and how to grant access.

#include "device/keyboard_access.h"

namespace tavrinex::cli {

// The message on stderr and, with `json`, an error document naming the node
// on stdout. Returns kExitNoAccess.
int reportNoAccess(const device::KeyboardAccessProblem& problem, bool json);

}  // namespace tavrinex::cli
