// tavrinex-vkbd: drives the virtual keyboard of the program that hosts it
// (a Tavrinex or test process started with HIDSERV_BACKEND=virtual) over
// its control socket.
#include <cstdio>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "hidserv/virtual_control_client.h"
#include "hidserv/virtual_control_protocol.h"
#include "hidserv/virtual_memory.h"
#include "hidserv/virtual_paths.h"
#include "vkbd_dump.h"

namespace {

using namespace tavrinex::hidserv;

// A script can tell a mistyped command line (2) from an absent or refusing host (1). The help text
// repeats these values and dumpAreas returns them as bare numbers, so all three places have to
// change together.
constexpr int kExitOk = 0;
constexpr int kExitFailed = 1;
constexpr int kExitUsage = 2;

constexpr const char* kHelp =
    R"(Usage: tavrinex-vkbd COMMAND [ARGUMENTS]

Drives the virtual keyboard of the program that hosts it: a Tavrinex (or a
test) started with HIDSERV_BACKEND=virtual. The two talk over the socket
$XDG_RUNTIME_DIR/tavrinex-vkbd.sock, which only you can reach.

Commands:
  plug                    plug the keyboard in
  unplug                  pull the keyboard out
  deny                    the keyboard is plugged in but this user may not open
                          it (as without the udev rule); "allow" lifts that
  bank                    press the G-key bank key (the keyboard reports 0x02FF)
  lighting                press the lighting key: the active profile's effect
                          moves to the next one offered (reports 0x0401)
  consumer CODE           the keyboard reports consumer code CODE (0 to 0xFFFF),
                          e.g. 0x1811 or 0x1810 for its two states
  fault KIND COUNT [PARAM [AFTER]]
                          make the next COUNT replies misbehave (after AFTER
                          more replies that behave, when given). KIND:
                            drop           the command runs, no reply comes
                            wrong-command  the reply names another command;
                                           the command does not run
                            error-status   the reply carries status PARAM
                                           (0xFF or 0xFE); the command does not run
                            remove-after   the keyboard is unplugged after
                                           COUNT more reports
                            delay          the reply comes PARAM microseconds late
                            none           clear every fault (COUNT is ignored)
  reset                   factory memory, plugged in, no faults, empty report log
  latency US              time from a report to its reply, in microseconds
  firmware VERSION        the firmware version the keyboard reports (0 to
                          0xFFFF; 0x0100 and lower are too old for Tavrinex,
                          which then says how to update); kept in the keyboard's
                          memory, so a program started later sees it too
  dump AREA               print an area of the keyboard's memory as
                          "AREA: <hex bytes>"; AREA is settings (44 bytes),
                          profiles (126), default-keys (378), key-tables (1134),
                          macros (the whole capacity), colours (1536), or all
                          (every area, one line each, in that order)
  --help                  show this text

Numbers are decimal or hexadecimal with 0x. When no program hosts the virtual
keyboard, dump reads the keyboard's memory from its state file
(HIDSERV_VIRTUAL_STATE, default $XDG_STATE_HOME/tavrinex/virtual-keyboard.state;
factory memory when there is none), and every other command fails.

Exit status: 0 done, 1 failed (no host, or the keyboard refused), 2 bad usage.
)";

// Returns the exit code itself, so main can report a mistake and leave in one statement. The
// message goes to stderr, which keeps stdout for help and dump output.
int usageError(const std::string& message) {
    std::fprintf(stderr, "tavrinex-vkbd: %s\nTry 'tavrinex-vkbd --help'.\n", message.c_str());
    return kExitUsage;
}

// The request line for the command, or the usage error in `problem`.
std::optional<std::string> requestFor(const std::vector<std::string_view>& args,
                                      std::string& problem) {
    // Needs at least one element in `args`; main turns an empty list away before it calls this.
    const std::string_view verb = args[0];
    const std::size_t count = args.size() - 1;
    // Fills `problem` only on a mismatch, so a false result can be followed directly by returning
    // nothing. "plug now" gives count 1 against 0 wanted and reads "plug takes no arguments"; a
    // bare "latency" reads "latency takes 1 argument".
    auto expect = [&](std::size_t wanted) {
        if (count != wanted) {
            problem =
                std::string(verb) + " takes " +
                (wanted == 0 ? std::string("no arguments")
                             : std::to_string(wanted) + " argument" + (wanted > 1 ? "s" : ""));
            return false;
        }
        return true;
    };
    // For these commands the word itself is the whole request line.
    if (verb == "plug" || verb == "unplug" || verb == "bank" || verb == "lighting" ||
        verb == "reset" || verb == "deny" || verb == "allow") {
        return expect(0) ? std::optional(std::string(verb)) : std::nullopt;
    }
    if (verb == "consumer") {
        if (!expect(1)) {
            return std::nullopt;
        }
        // The parsed value is thrown away: the check only catches bad input early, as a usage
        // error. The argument travels as typed, so 0x1811 goes to the host still in hexadecimal.
        if (!parseNumber(args[1], 0xFFFF)) {
            problem = "consumer: CODE must be a number from 0 to 0xFFFF";
            return std::nullopt;
        }
        return "consumer " + std::string(args[1]);
    }
    if (verb == "firmware") {
        if (!expect(1)) {
            return std::nullopt;
        }
        if (!parseNumber(args[1], 0xFFFF)) {
            problem = "firmware: VERSION must be a number from 0 to 0xFFFF";
            return std::nullopt;
        }
        return "firmware " + std::string(args[1]);
    }
    if (verb == "latency") {
        if (!expect(1)) {
            return std::nullopt;
        }
        // The limit is ten seconds, and the message below spells the same number out, so the two
        // must be changed together.
        if (!parseNumber(args[1], 10'000'000)) {
            problem = "latency: US must be a number of microseconds up to 10000000";
            return std::nullopt;
        }
        return "latency " + std::string(args[1]);
    }
    if (verb == "fault") {
        // `count` includes KIND, so at least 2 means COUNT is required for every kind. Even
        // clearing faults has to be written with a number, as in "fault none 0".
        if (count < 2 || count > 4) {
            problem = "fault takes KIND COUNT [PARAM [AFTER]]";
            return std::nullopt;
        }
        // Only tests that the name is known; the name is sent on as text, not as the parsed value.
        // The list in the message is written by hand and has to follow the kinds parseFaultKind
        // accepts.
        if (!parseFaultKind(args[1])) {
            problem = "fault: unknown KIND \"" + std::string(args[1]) +
                      "\" (drop, wrong-command, error-status, remove-after, delay, none)";
            return std::nullopt;
        }
        std::string line = "fault " + std::string(args[1]);
        // Starts at 2 because args[0] is the verb and args[1] is KIND, and may reach `count`
        // because `args` has count + 1 elements. For "fault delay 3 5000" count is 3, so i takes 2
        // and 3 and the line ends up the same as the input with single spaces.
        for (std::size_t i = 2; i <= count; ++i) {
            // One 32-bit limit serves all three numbers. Whether PARAM suits the kind, such as
            // 0xFF or 0xFE for error-status, is not checked here.
            if (!parseNumber(args[i], 0xFFFFFFFFu)) {
                problem = "fault: COUNT, PARAM and AFTER must be numbers";
                return std::nullopt;
            }
            line += " " + std::string(args[i]);
        }
        return line;
    }
    // "dump" and the help words do not come this far, because main handles them before it asks for
    // a request line.
    problem = "unknown command \"" + std::string(verb) + "\"";
    return std::nullopt;
}

// Nothing comes back both when there is no socket path and when the connection fails. Callers
// treat the two alike, as no host running.
std::optional<ControlClient> connectToHost() {
    const auto socket = controlSocketPath();
    return socket ? ControlClient::connect(*socket) : std::nullopt;
}

}  // namespace

int main(int argc, char** argv) {
    // The views point into argv, which lasts as long as the process, so they stay valid without
    // copying the arguments.
    std::vector<std::string_view> args(argv + 1, argv + argc);
    if (args.empty()) {
        return usageError("no command given");
    }
    // Looked for only as the first argument. Help that was asked for is a success and goes to
    // stdout, unlike the hint usageError prints.
    if (args[0] == "--help" || args[0] == "-h" || args[0] == "help") {
        std::fputs(kHelp, stdout);
        return kExitOk;
    }
    // Kept apart from requestFor because dump can do its work without a host, and because "all"
    // becomes several requests rather than one.
    if (args[0] == "dump") {
        if (args.size() != 2) {
            return usageError("dump takes one AREA");
        }
        std::vector<Area> areas;
        if (args[1] == "all") {
            // Relies on the Area values running from 0 to kAreaCount - 1 without gaps, in the
            // order the help text promises for "all".
            for (std::uint32_t i = 0; i < kAreaCount; ++i) {
                areas.push_back(static_cast<Area>(i));
            }
        } else if (const auto area = areaFromName(args[1])) {
            areas.push_back(*area);
        } else {
            return usageError("dump: unknown AREA \"" + std::string(args[1]) +
                              "\" (settings, profiles, default-keys, key-tables, macros, "
                              "colours, all)");
        }
        // An empty `host` is no error here: dumpAreas then reads the state file. The area names
        // are checked first, so a bad name gives exit status 2 with or without a host.
        std::optional<ControlClient> host = connectToHost();
        return tavrinex::vkbd::dumpAreas(areas, host);
    }
    std::string problem;
    // Built before connecting, so bad usage is reported as such even when no host is running.
    const auto request = requestFor(args, problem);
    if (!request) {
        return usageError(problem);
    }
    std::optional<ControlClient> host = connectToHost();
    if (!host) {
        std::fprintf(stderr,
                     "tavrinex-vkbd: no program hosts the virtual keyboard (start one with "
                     "HIDSERV_BACKEND=virtual)\n");
        return kExitFailed;
    }
    const auto answer = host->request(*request);
    if (!answer) {
        std::fprintf(stderr, "tavrinex-vkbd: the virtual keyboard's host did not answer\n");
        return kExitFailed;
    }
    if (*answer != "ok") {
        // Drops the six characters of "error ", so "error not plugged in" is shown as "not plugged
        // in". A reply of any other shape is printed whole, since only an exact "ok" counts as
        // success.
        const std::string reason = answer->rfind("error ", 0) == 0 ? answer->substr(6) : *answer;
        std::fprintf(stderr, "tavrinex-vkbd: %s\n", reason.c_str());
        return kExitFailed;
    }
    return kExitOk;
}
