#pragma once
// Reading the tool's arguments: numbers, colours, profile numbers, and the
// exit codes of the tool.

#include <optional>
#include <string>
#include <string_view>

#include "lighting/colour.h"

namespace tavrinex::cli {

enum ExitCode {
    kExitOk = 0,
    kExitKeyboard = 1,    // the keyboard refused or did not answer
    kExitUsage = 2,       // bad command line or input
    kExitNoKeyboard = 3,  // no keyboard attached
    kExitBusy = 4,        // the utility (or another tavrinexctl) holds the instance lock
    kExitNoAccess = 5,    // the keyboard is plugged in but this user may not open it
    kExitPending = 6,     // the running program holds a change not yet applied
    kExitWentOn = 7,      // the timeout passed while the running program wrote: it goes on there
};

// A whole decimal number (or 0x… hexadecimal when `hex` is allowed) within
// [low, high]; empty otherwise.
std::optional<long long> parseNumber(std::string_view text, long long low, long long high,
                                     bool hex = false);
// "RRGGBB" or "#RRGGBB".
std::optional<lighting::Colour> parseColour(std::string_view text);
std::string formatColour(lighting::Colour colour);  // "RRGGBB"

}  // namespace tavrinex::cli
