#pragma once

#include <functional>

namespace tavrinex::testing {

// Runs `body(i)` for i = 0 … count − 1, each in a child process of its own,
// all at once, and waits for them. True when every child's body returned true.
bool runInChildProcesses(int count, const std::function<bool(int)>& body);

}  // namespace tavrinex::testing
