// tavrinexctl: the keyboard's configuration from scripts.
#include <CLI/CLI.hpp>

#include <cstdio>
#include <filesystem>
#include <map>
#include <string>
#include <string_view>

#include "cli/bus_client.h"
#include "cli/cli_values.h"
#include "cli/command_output.h"
#include "cli/commands.h"
#include "cli/deadline.h"
#include "cli/help_formatter.h"
#include "cli/keyboard_session.h"
#include "cli/terminal_text.h"
#include "platform/diagnostics.h"
#include "platform/text_format.h"

namespace tavrinex::cli {
namespace {

// One day; checking against this in run() keeps the cast to unsigned lossless.
constexpr unsigned kMaxTimeoutSeconds = 86400;

// Printed right after the parser's message on a usage error, so it brings its own final newline.
constexpr char kUsage[] =
    "usage: tavrinexctl [--virtual] [-j|--json] [-v|--verbose] [-t|--timeout SECONDS] COMMAND "
    "[ARGUMENTS]\n"
    "       tavrinexctl --help | --version | COMMAND --help\n";

constexpr char kExitCodes[] =
    "While Tavrinex runs (in the tray or with its window open), every command goes to it\n"
    "over the session bus and runs on its link to the keyboard; the window shows the\n"
    "result at once. Otherwise tavrinexctl talks to the keyboard itself.\n"
    "\n"
    "exit codes: 0 done, 1 the keyboard refused or did not answer (in time), or Tavrinex\n"
    "            ended before it answered, 2 bad usage or input, or a file that cannot be\n"
    "            read or written, 3 no keyboard attached (or it was disconnected), 4 another\n"
    "            tavrinexctl is talking to the keyboard (or Tavrinex runs without a session\n"
    "            bus), 5 the keyboard is plugged in but this user may not open it (the\n"
    "            message names the node and the udev rule to install), 6 Tavrinex holds a\n"
    "            change not yet applied (apply or discard it in its window), 7 the\n"
    "            timeout passed while Tavrinex was already changing the keyboard: the change\n"
    "            goes on there (a command that had not begun is taken back and ends with 1)\n";

// Diagnostics of the device layer, one line each on stderr.
void logToStderr(std::string_view line) {
    // A string_view need not end in NUL, so its length is passed as the precision.
    std::fprintf(stderr, "tavrinexctl: %.*s\n", static_cast<int>(line.size()), line.data());
}

// What one command line asks for, once read.
struct CommandLine {
    Invocation settings;
    bool verbose = false;
    // Kept as text so that run() checks the range and words the error itself.
    std::string timeout;
    std::vector<std::string> words;  // the command, its options, its arguments
};

// The values a command's own options and arguments are read into.
struct CommandValues {
    std::string profile;
    std::string repeat;
    std::vector<std::string> arguments;
};

// Reads the command line; an exit code when it ends here (help, version,
// or a usage error already told).
std::optional<int> readCommandLine(int argc, char** argv, CommandLine& line) {
    CLI::App app("Configures the Brellic Vornex-X keyboard from scripts.", "tavrinexctl");
    app.set_version_flag("--version", std::string("tavrinexctl ") + TAVRINEX_VERSION);
    app.add_flag("--virtual", line.settings.virtualKeyboard,
                 "use the virtual keyboard instead of the one on USB");
    app.add_flag("-j,--json", line.settings.json,
                 "print one JSON document (info, profile, keys, macros, lighting show)");
    app.add_flag("-v,--verbose", line.verbose,
                 "log every failed exchange with the keyboard on stderr (command, offset, "
                 "attempt, result); HIDSERV_DEBUG=1 does the same");
    app.add_option("-t,--timeout", line.timeout,
                   "end the command with exit code 1 when it has not finished after SECONDS "
                   "(default 60; 0: no limit); a file being written is never left half-written")
        ->type_name("SECONDS");
    app.require_subcommand(1, 1);
    app.footer(kExitCodes);
    // Set before the commands are added: each takes its parent's.
    app.formatter(std::make_shared<HelpFormatter>(
        "Usage: tavrinexctl [OPTIONS] COMMAND [ARGUMENTS]\n"
        "  or:  tavrinexctl --help | --version | COMMAND --help\n"));

    std::map<std::string, CommandValues> values;
    for (const Command& command : commands()) {
        CLI::App* sub = app.add_subcommand(command.name, command.help);
        // The tool's own options may also follow the command.
        sub->fallthrough();
        CommandValues& value = values[command.name];
        for (const char* option : command.options) {
            if (std::string_view(option) == "--profile") {
                sub->add_option("-p,--profile", value.profile,
                                "the profile 0, 1 or 2 (default: the active one)")
                    ->type_name("N");
            } else if (std::string_view(option) == "--repeat") {
                sub->add_option("-r,--repeat", value.repeat,
                                "macro add: how often the macro plays, 1 to 255 (default 1)")
                    ->type_name("N");
            }
        }
        sub->add_option("arguments", value.arguments, command.usage)->type_name("");
    }
    try {
        app.parse(argc, argv);
    } catch (const CLI::ParseError& error) {
        if (error.get_exit_code() == 0) {
            return app.exit(error);  // --help, --version
        }
        printErr("tavrinexctl: " +
                 terminalSafe(platform::cutForMessage(error.what(), platform::kMessageLimit)) +
                 "\n" + kUsage);
        return kExitUsage;
    }
    const CLI::App* chosen = app.get_subcommands().front();
    const CommandValues& value = values[chosen->get_name()];
    line.words = {chosen->get_name()};
    // The command reads its options from its words; --repeat belongs after
    // "add", --profile anywhere.
    std::vector<std::string> arguments = value.arguments;
    if (!value.repeat.empty()) {
        arguments.insert(arguments.begin() + (arguments.empty() ? 0 : 1),
                         {"--repeat", value.repeat});
    }
    if (!value.profile.empty()) {
        line.words.insert(line.words.end(), {"--profile", value.profile});
    }
    line.words.insert(line.words.end(), arguments.begin(), arguments.end());
    return std::nullopt;
}

int run(int argc, char** argv) {
    CommandLine line;
    if (const std::optional<int> ended = readCommandLine(argc, argv, line)) {
        return *ended;
    }
    unsigned timeout = kDefaultTimeoutSeconds;
    if (!line.timeout.empty()) {
        const auto seconds = parseNumber(line.timeout, 0, kMaxTimeoutSeconds);
        if (!seconds) {
            printErr("tavrinexctl: --timeout takes 0 to " + std::to_string(kMaxTimeoutSeconds) +
                     " seconds\n");
            return kExitUsage;
        }
        timeout = static_cast<unsigned>(*seconds);
    }
    // Files are named absolutely: the running program, which may run the
    // command, does not share this working folder.
    if ((line.words[0] == "backup" || line.words[0] == "restore") && line.words.size() == 2 &&
        !line.words[1].empty()) {
        std::error_code ignored;
        const std::filesystem::path absolute = std::filesystem::absolute(line.words[1], ignored);
        if (!absolute.empty()) {
            line.words[1] = absolute.string();
        }
    }
    if (platform::diagnosticsRequested(line.verbose)) {
        platform::setDiagnosticSink(logToStderr);
    }

    // The running program holds the keyboard: the command runs there.
    const BusReply reply = callRunningProgram(line.words, line.settings.json, timeout);
    switch (reply.state) {
        case BusReply::State::Answered:
            printOut(reply.out);
            printErr(reply.err);
            return reply.code;
        case BusReply::State::Lost:
            printErr("tavrinexctl: Tavrinex ended (or refused the call) before it answered: " +
                     terminalSafe(reply.detail) + "\n");
            return kExitKeyboard;
        case BusReply::State::NoAnswer:
            printErr("tavrinexctl: no answer from Tavrinex within " + std::to_string(timeout) +
                     " s; the command was taken back before it began" +
                     (changesKeyboard(line.words) ? ": nothing was changed\n" : "\n"));
            return kExitKeyboard;
        case BusReply::State::GoesOn:
        case BusReply::State::Unknown:
            if (!changesKeyboard(line.words)) {
                printErr("tavrinexctl: no answer from Tavrinex within " + std::to_string(timeout) +
                         " s\n");
                return kExitKeyboard;
            }
            printErr("tavrinexctl: no answer from Tavrinex within " + std::to_string(timeout) +
                     (reply.state == BusReply::State::GoesOn
                          ? " s; the change had begun and goes on in Tavrinex"
                          : " s, nor to taking the command back; the change may go on in "
                            "Tavrinex") +
                     " (its window shows the keyboard when it is done; tavrinex --verbose logs "
                     "how it ended)\n");
            return kExitWentOn;
        case BusReply::State::NotRunning:
            break;
    }
    StderrPrompts prompts;
    setUpProcess(prompts);
    const Deadline deadline(timeout);
    return runCommand(line.words, line.settings);
}

}  // namespace
}  // namespace tavrinex::cli

int main(int argc, char** argv) {
    return tavrinex::cli::run(argc, argv);
}
