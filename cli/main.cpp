// tavrinexctl: the keyboard's configuration from scripts.
#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>

#include "cli/cli_values.h"
#include "cli/commands.h"
#include "cli/deadline.h"
#include "cli/keyboard_session.h"
#include "cli/terminal_text.h"
#include "platform/diagnostics.h"

namespace tavrinex::cli {

const std::vector<Command>& commands() {
    static const std::vector<Command> list{
        {"info", "", "keyboards attached, firmware, active profile, macro capacity, effects",
         runInfo},
        {"profile", "[0|1|2]", "print, or set, the active onboard profile", runProfile},
        {"backup", "FILE", "save the keyboard's configuration as a profile file", runBackup},
        {"restore", "FILE", "check a profile file and write all three profiles from it",
         runRestore},
        {"keys", "[--profile N]", "every key whose function is not its default", runKeys},
        {"key", "[--profile N] KEY FUNCTION",
         "change one key; FUNCTION: default | disable | key:KEY |\n"
         "      mouse:left|right|middle|roll-up|roll-down | media:0-17 | function:0-10 |\n"
         "      macro:NAME-or-ID | stop-macro; KEY: a key name (\"A\", \"Num 1\",\n"
         "      \"Right Ctrl\"), G1-G18, or a slot such as 0x1E",
         runKey},
        {"macros", "", "id, name, repeat count and number of events of every macro", runMacros},
        {"macro", "add NAME [--repeat N] EVENTS | remove NAME-or-ID",
         "add a macro (EVENTS like \"A down 120, A up 0\": key, down or up,\n"
         "      pause in ms) or remove one (its keys go back to their default)",
         runMacro},
        {"lighting", "[--profile N] show | effect CODE | brightness 0-5 | speed 0-5 |",
         "direction first|second | colour RRGGBB | multicolour on|off |\n"
         "      colour-choice red|yellow|green|blue | report-rate 0-3 | defaults",
         runLighting},
        {"colours", "[--profile N] mode 0-9 | key LED RRGGBB | fill RRGGBB",
         "per-key colours of the selected user mode (LED: 0-125 or a key name)", runColours},
    };
    return list;
}

namespace {

constexpr unsigned kMaxTimeoutSeconds = 86400;

constexpr char kUsage[] =
    "usage: tavrinexctl [--virtual] [--json] [--verbose] [--timeout SECONDS] COMMAND "
    "[ARGUMENTS]\n"
    "       tavrinexctl --help | --version | COMMAND --help\n";

// Diagnostics of the device layer, one line each on stderr.
void logToStderr(std::string_view line) {
    std::fprintf(stderr, "tavrinexctl: %.*s\n", static_cast<int>(line.size()), line.data());
}

void printHelp() {
    std::fputs(kUsage, stdout);
    std::fputs(
        "\nConfigures the Brellic Vornex-X keyboard from scripts.\n"
        "  --virtual  use the virtual keyboard instead of the one on USB\n"
        "  --json     print one JSON document (info, profile, keys, macros, lighting show)\n"
        "  --verbose  log every failed exchange with the keyboard on stderr (command,\n"
        "             offset, attempt, result); HIDSERV_DEBUG=1 does the same\n"
        "  --timeout SECONDS\n"
        "             end the command with exit code 1 when it has not finished after\n"
        "             SECONDS (default 60; 0: no limit); a file being written is never\n"
        "             left half-written\n"
        "\ncommands:\n",
        stdout);
    for (const Command& command : commands()) {
        std::printf("  %s %s\n      %s\n", command.name, command.usage, command.help);
    }
    std::fputs(
        "\nexit codes: 0 done, 1 the keyboard refused or did not answer (in time), 2 bad usage\n"
        "            or input, or a file that cannot be read or written, 3 no keyboard\n"
        "            attached (or it was disconnected), 4 Tavrinex is already running, 5 the\n"
        "            keyboard is plugged in but this user may not open it (the message names\n"
        "            the node and the udev rule to install)\n",
        stdout);
}

int run(int argc, char** argv) {
    Invocation invocation;
    unsigned timeout = kDefaultTimeoutSeconds;
    bool verbose = false;
    int i = 1;
    for (; i < argc && argv[i][0] == '-'; ++i) {
        const std::string option = argv[i];
        if (option == "--timeout" || option.starts_with("--timeout=")) {
            const std::string value =
                option == "--timeout" ? (i + 1 < argc ? argv[++i] : "") : option.substr(10);
            const auto seconds = parseNumber(value, 0, kMaxTimeoutSeconds);
            if (!seconds) {
                std::fprintf(stderr, "tavrinexctl: --timeout takes 0 to %u seconds\n",
                             kMaxTimeoutSeconds);
                return kExitUsage;
            }
            timeout = static_cast<unsigned>(*seconds);
        } else if (option == "--virtual") {
            invocation.virtualKeyboard = true;
        } else if (option == "--json") {
            invocation.json = true;
        } else if (option == "--verbose") {
            verbose = true;
        } else if (option == "--help" || option == "-h") {
            printHelp();
            return kExitOk;
        } else if (option == "--version") {
            std::printf("tavrinexctl %s\n", TAVRINEX_VERSION);
            return kExitOk;
        } else {
            std::fprintf(stderr, "tavrinexctl: unknown option %s\n%s",
                         terminalSafe(argv[i]).c_str(), kUsage);
            return kExitUsage;
        }
    }
    if (i >= argc) {
        std::fputs(kUsage, stderr);
        return kExitUsage;
    }
    const std::string name = argv[i];
    for (const Command& command : commands()) {
        if (name != command.name) {
            continue;
        }
        invocation.args.assign(argv + i + 1, argv + argc);
        for (const std::string& arg : invocation.args) {
            if (arg == "--help" || arg == "-h") {
                std::printf("usage: tavrinexctl [--virtual] %s%s %s\n  %s\n",
                            invocation.json ? "[--json] " : "", command.name, command.usage,
                            command.help);
                return kExitOk;
            }
        }
        if (platform::diagnosticsRequested(verbose)) {
            platform::setDiagnosticSink(logToStderr);
        }
        StderrPrompts prompts;
        setUpProcess(prompts);
        const Deadline deadline(timeout);
        return command.run(invocation);
    }
    std::fprintf(stderr, "tavrinexctl: unknown command \"%s\"\n%s", terminalSafe(name).c_str(),
                 kUsage);
    return kExitUsage;
}

}  // namespace
}  // namespace tavrinex::cli

int main(int argc, char** argv) {
    return tavrinex::cli::run(argc, argv);
}
