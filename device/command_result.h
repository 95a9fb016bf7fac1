#pragma once
// What a keyboard command ended with: the transport's results and the ones
// the command set adds from the reply status and its own checks.

#include <string_view>

namespace tavrinex::device {

// One transaction on the control channel.
enum class [[nodiscard]] TransactResult : int{
    Ok = 1,
    NoDevice = 0,  // no keyboard, or the wait failed
    NotSent = -1,  // the library did not send the report
    NoReply = -2,  // three attempts, no matching reply
};

// One command of the command set (a whole chunked transfer counts as one).
enum class [[nodiscard]] CommandResult : int{
    Ok = 1,
    NoDevice = 0,
    NotSent = -1,
    NoReply = -2,
    ReplyError = -102,    // reply status 0xFF
    ReplyRefused = -103,  // reply status 0xFE
    BadProfile = -201,    // profile index above 2
};

constexpr CommandResult toCommandResult(TransactResult result) {
    return static_cast<CommandResult>(static_cast<int>(result));
}

// The number, for what is printed (exit messages, the diagnostic log).
constexpr int resultCode(CommandResult result) {
    return static_cast<int>(result);
}
constexpr int resultCode(TransactResult result) {
    return static_cast<int>(result);
}

// A few words for the diagnostic log ("no reply").
std::string_view describeResult(CommandResult result);

}  // namespace tavrinex::device
