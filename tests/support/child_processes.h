#pragma once
// Runs test bodies in child processes at the same time.

#include <sys/types.h>

#include <functional>

namespace tavrinex::testing {

// Runs `body(i)` for i = 0 … count − 1, each in a child process of its own,
// all at once, and waits for them. True when every child's body returned true.
bool runInChildProcesses(int count, const std::function<bool(int)>& body);

// The id of a process that has ended (a child that exited and was reaped),
// for files that name a writer which is gone.
pid_t endedProcessId();

}  // namespace tavrinex::testing
