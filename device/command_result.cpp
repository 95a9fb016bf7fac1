/*
 * Turns a command's result into fixed text for the diagnostic log; the views point at string
 * literals, so they stay valid for the whole run.
 */
#include "device/command_result.h"

namespace tavrinex::device {

std::string_view describeResult(CommandResult result) {
    switch (result) {
        case CommandResult::Ok:
            return "ok";
        case CommandResult::NoDevice:
            return "no keyboard";
        case CommandResult::NotSent:
            return "not sent";
        case CommandResult::NoReply:
            return "no reply";
        case CommandResult::ReplyError:
            return "error status";
        case CommandResult::ReplyRefused:
            return "refused status";
        case CommandResult::BadProfile:
            return "bad profile";
    }
    // Reached only by a value outside the enumerators, which toCommandResult's cast could carry
    // in.
    return "unknown";
}

}  // namespace tavrinex::device
