// The commands by name, and how one is run from its words.
#include <algorithm>

#include "cli/cli_values.h"
#include "cli/command_output.h"
#include "cli/commands.h"
#include "cli/session_notes.h"
#include "cli/terminal_text.h"
#include "platform/ini_cache.h"
#include "platform/text_format.h"

namespace tavrinex::cli {

// The list is built on the first call and lives until the program ends, so the pointers
// findCommand hands out stay valid. Each entry ties a name to its help texts and to the function
// that runCommand calls through `run`.
const std::vector<Command>& commands() {
    static const std::vector<Command> list{
        {"info", "", "keyboards attached, firmware, active profile, macro capacity, effects",
         runInfo},
        {"profile", "[0|1|2]", "print, or set, the active onboard profile", runProfile},
        {"backup", "FILE", "save the keyboard's configuration as a profile file", runBackup},
        {"restore", "FILE", "check a profile file and write all three profiles from it",
         runRestore},
        {"keys",
         "[--profile N]",
         "every key whose function is not its default",
         runKeys,
         {"--profile"}},
        {"key",
         "[--profile N] KEY FUNCTION",
         "change one key; FUNCTION: default | disable | key:KEY | "
         "mouse:left|right|middle|roll-up|roll-down | media:0-17 | function:0-10 | "
         "macro:NAME-or-ID | stop-macro; KEY: a key name (\"A\", \"Num 1\", \"Left Ctrl\", "
         "\"Right Ctrl\"), G1-G18, or a slot such as 0x1E",
         runKey,
         {"--profile"}},
        {"macros", "", "id, name, repeat count and number of events of every macro", runMacros},
        {"macro",
         "add NAME [--repeat N] EVENTS | remove NAME-or-ID",
         "add a macro (EVENTS like \"A down 120, A up 0\": key, down or up, pause in ms) or "
         "remove one (its keys go back to their default)",
         runMacro,
         {"--repeat"}},
        {"lighting",
         "[--profile N] show | effect CODE | brightness 0-5 | speed 0-5 | direction first|second "
         "| colour RRGGBB | multicolour on|off | colour-choice red|yellow|green|blue "
         "| report-rate 0-3 | defaults",
         "show a profile's lighting, or change one of its settings (effect codes: see info)",
         runLighting,
         {"--profile"}},
        {"colours",
         "[--profile N] mode 0-9 | key LED RRGGBB | fill RRGGBB",
         "per-key colours of the selected user mode (LED: 0-125 or a KEY with a light; "
         "the G keys share LED 125)",
         runColours,
         {"--profile"}},
        {"rewrite", "",
         "write again what an interrupted write (restore, key or macro change, Apply) was "
         "writing when it was cut off",
         runRewrite},
    };
    return list;
}

// The whole name must match, case included: "key" does not find "keys". Returns nullptr for an
// unknown name.
const Command* findCommand(std::string_view name) {
    for (const Command& command : commands()) {
        if (name == command.name) {
            return &command;
        }
    }
    return nullptr;
}

int runCommand(const std::vector<std::string>& words, const Invocation& settings) {
    // Empty `words` end in the same refusal as an unknown name, so past this check there is a
    // first word and begin() + 1 below is valid.
    const Command* command = words.empty() ? nullptr : findCommand(words[0]);
    if (command == nullptr) {
        printErr("tavrinexctl: unknown command \"" +
                 terminalSafe(platform::cutForMessage(words.empty() ? std::string() : words[0])) +
                 "\"\n");
        return kExitUsage;
    }
    // The caller's settings are const and stay as they are; the copy gets this command's
    // arguments, name and notes. `notes` is a local, so the pointer to it holds only for this
    // call.
    Invocation invocation = settings;
    invocation.args.assign(words.begin() + 1, words.end());
    invocation.command = command->name;
    CommandNotes notes;
    invocation.notes = &notes;
    int code = 0;
    if (!settings.json) {
        code = command->run(invocation);
    } else {
        // A read's document carries what opening the keyboard found.
        CapturedOutput output;
        {
            // The notes are complete only once the command has run, so its document is held back
            // and joined with them before anything is printed. The block ends the capture first:
            // printOut below would otherwise append to `output` again instead of reaching the
            // caller.
            const OutputCapture capture(output);
            code = command->run(invocation);
        }
        printOut(withNotes(output.out, notes));
        printErr(output.err);
    }
    // A settings file too large to be ours was ignored: the person hears of it.
    for (const std::filesystem::path& file : platform::oversizedIniFiles()) {
        // This goes to stderr, after the JSON document if there is one, and leaves the command's
        // exit code as it was.
        printErr("tavrinexctl: " + terminalSafe(platform::cutForMessage(file.string())) +
                 " is larger than " + std::to_string(platform::kMaxIniFile / 1024) +
                 " KiB, so it was not read and its settings were not used\n");
    }
    return code;
}

// Judges by the words alone, without checking that the command is valid. In doubt it says true, so
// a new command that only reads must be added here or it counts as a change.
bool changesKeyboard(const std::vector<std::string>& words) {
    if (words.empty()) {
        return false;
    }
    const std::string& name = words[0];
    if (name == "info" || name == "keys" || name == "macros" || name == "backup") {
        return false;
    }
    if (name == "profile") {
        // "profile" alone prints the active one; with a further word, as in "profile 2", it sets
        // it.
        return words.size() > 1;
    }
    if (name == "lighting") {
        // "show" is looked for among all the arguments because an option may stand before it, as
        // in "lighting --profile 1 show". Without it, even a bare "lighting" counts as a change.
        return std::find(words.begin() + 1, words.end(), "show") == words.end();
    }
    return true;  // restore, key, macro, colours, and anything unknown
}

}  // namespace tavrinex::cli
