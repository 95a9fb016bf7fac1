#pragma once
// The start and the end of the program's process, everything but its windows.

#include <chrono>
#include <string>
#include <vector>

namespace tavrinex {

// What the start leaves the program to do.
enum class StartDecision {
    Run,                        // this process is the instance: show the window
    AnsweredByRunningInstance,  // the running instance took "OPEN" or "KILL"; end
    Refused,                    // the running instance cannot be reached; end, saying why
};

struct StartupResult {
    StartDecision decision = StartDecision::Refused;
    int exitCode = 1;  // the process's exit code unless it runs
    // When refused: the line for the standard error stream ...
    std::string problem;
    // ... and what a message box says; empty when none is shown ("/Kill" runs
    // from scripts and terminals, where the line is enough).
    std::string prompt;
};

// How long a start waits for the instance lock's holder to let go or to take
// its message (a command-line tool may be finishing a write, a window may not
// yet listen).
inline constexpr std::chrono::milliseconds kInstancePatience{5000};

// Sets the paths from the executable, the per-user folder and the settings
// store; reads "/Start" and "/Kill" among `arguments` (the first is the
// program's name); then takes the instance lock, or hands "KILL" or "OPEN" to
// the process holding it. When this process is the instance it keeps the lock
// in appShared(), removes stale leftovers and starts the companion program.
[[nodiscard]] StartupResult startProcess(const std::vector<std::string>& arguments,
                                         std::chrono::milliseconds patience = kInstancePatience);

// Lets go of the instance lock and the named events; the last step of a
// process that ran.
void endProcess();

}  // namespace tavrinex
