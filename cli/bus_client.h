#pragma once
// tavrinexctl's way into the running program: when Tavrinex owns its name
// on the session bus, a command goes to it and runs on the program's own
// link to the keyboard; otherwise the tool talks to the keyboard itself.

#include <string>
#include <vector>

namespace tavrinex::cli {

struct BusReply {
    enum class State {
        NotRunning,  // no session bus, or nobody owns the name
        Answered,    // the program ran the command: code, out and err hold its result
        Lost,        // the program went away (or refused the call) before it answered
        NoAnswer,    // no answer within the timeout; the call was taken back before it began
        GoesOn,      // no answer within the timeout, and the call had begun: it goes on there
        Unknown,     // no answer within the timeout, nor to taking the call back
    };
    State state = State::NotRunning;
    int code = 0;
    std::string out;
    std::string err;
    std::string detail;  // why, when lost or not running
};

// Runs `words` (a command and its arguments) in the running program.
// `timeoutSeconds` 0 waits as long as it takes. When the time is up the
// call is taken back: a call that had not begun never runs; one that had
// goes on in the program (which logs how it ends).
BusReply callRunningProgram(const std::vector<std::string>& words, bool json,
                            unsigned timeoutSeconds);

}  // namespace tavrinex::cli
