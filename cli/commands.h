#pragma once
// The tool's commands. Each takes its own arguments (after the command's
// name), checks them, talks to the keyboard and returns the exit code.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/write_journal.h"
#include "cli/keyboard_session.h"

namespace tavrinex::cli {

// What opening the keyboard found besides what the command asked for; the
// JSON document of a read carries it.
struct CommandNotes {
    std::optional<app::JournalEntry> unfinished;  // a write that never ended
    bool macroAreaDamaged = false;
};

struct Invocation {
    bool json = false;
    bool virtualKeyboard = false;
    // Run by the program that holds the keyboard (for a caller on the
    // session bus): it has the library bound and the lock taken.
    bool resident = false;
    std::vector<std::string> args;  // after the command's name
    std::string command;            // the command's name
    // Filled when the keyboard is opened (set by runCommand).
    CommandNotes* notes = nullptr;
};

struct Command {
    const char* name;
    // Everything that may follow the command's name, alternatives apart by
    // " | " (the help pages wrap the line there).
    const char* usage;
    const char* help;  // what it does: one phrase, no full stop
    int (*run)(const Invocation& invocation);
    // Short options this command takes ("-p" for "--profile"), long name
    // first; none for most.
    std::vector<const char*> options = {};
};

const std::vector<Command>& commands();
const Command* findCommand(std::string_view name);

// Runs `words` (a command's name and its arguments, options of its own
// included) and returns the exit code; output goes through printOut and
// printErr.
int runCommand(const std::vector<std::string>& words, const Invocation& settings);

// Whether `words` ask to change the keyboard (anything but a read).
bool changesKeyboard(const std::vector<std::string>& words);

int runInfo(const Invocation& invocation);
int runProfile(const Invocation& invocation);
int runBackup(const Invocation& invocation);
int runRestore(const Invocation& invocation);
int runKeys(const Invocation& invocation);
int runKey(const Invocation& invocation);
int runMacros(const Invocation& invocation);
int runMacro(const Invocation& invocation);
int runLighting(const Invocation& invocation);
int runColours(const Invocation& invocation);
int runRewrite(const Invocation& invocation);

// Opens the keyboard for a command, reading what `reads` names; kExitOk or
// the exit code to end with.
int openKeyboard(const Invocation& invocation, KeyboardSession& session, OpenReads reads);

// Takes "--profile N" out of `args`; `profile` stays −1 when absent.
// False (with a message on stderr) for a bad value.
bool takeProfileOption(std::vector<std::string>& args, int& profile);

// Rows of text in aligned columns, control characters escaped.
std::string alignedRows(const std::vector<std::vector<std::string>>& rows);

}  // namespace tavrinex::cli
