#include "cli/session_notes.h"

#include <algorithm>

#include "cli/cli_values.h"
#include "cli/command_output.h"
#include "cli/commands.h"
#include "cli/json_writer.h"
#include "cli/macro_listing.h"
#include "cli/terminal_text.h"

namespace tavrinex::cli {
namespace {

// Reads that look at the macro area only now and then, or never (keys
// reads the names of the macros its keys play, when there are any); the
// others (macros, backup and every change) read it and refuse a damaged one.
bool walksMacroAreaForItself(const Invocation& invocation) {
    if (invocation.command == "keys") {
        return false;
    }
    if (invocation.command == "info" || invocation.command == "profile") {
        return invocation.command == "profile" && !invocation.args.empty();  // a switch
    }
    if (invocation.command == "lighting") {
        return std::find(invocation.args.begin(), invocation.args.end(), "show") ==
               invocation.args.end();
    }
    return true;
}

}  // namespace

std::string macroAreaDamagedText() {
    return "tavrinexctl: the keyboard's macro memory is damaged: its header and macros do not "
           "fit together (an earlier write was interrupted); write a backup back with "
           "\"tavrinexctl restore FILE\"\n";
}

std::string unfinishedWriteText(const app::JournalEntry& entry) {
    return "tavrinexctl: an earlier write to the keyboard did not end (" +
           terminalSafe(app::describeJournalEntry(entry)) +
           "): the keyboard may hold part of it over what it held before; write it again with "
           "\"tavrinexctl rewrite\"\n";
}

int checkOpenedKeyboard(const Invocation& invocation, KeyboardSession& session) {
    if (invocation.command != "rewrite") {
        if (std::optional<app::JournalEntry> entry = session.journal().unfinished()) {
            printErr(unfinishedWriteText(*entry));
            if (invocation.notes != nullptr) {
                invocation.notes->unfinished = std::move(entry);
            }
        }
    }
    if (walksMacroAreaForItself(invocation)) {
        return kExitOk;
    }
    // The header, offset table and macro heads only: no events, no names.
    const MacroListing listing = readMacroListing([](std::size_t) { return false; });
    if (listing.outcome.step == model::ConfigurationStep::MacroAreaDamaged) {
        printErr(macroAreaDamagedText());
        if (invocation.notes != nullptr) {
            invocation.notes->macroAreaDamaged = true;
        }
        return kExitOk;
    }
    if (!listing.outcome.ok()) {
        return configurationFailure(listing.outcome);
    }
    return kExitOk;
}

std::string withNotes(const std::string& document, const CommandNotes& notes) {
    if ((!notes.unfinished && !notes.macroAreaDamaged) || document.empty() ||
        document.front() != '{') {
        return document;
    }
    JsonWriter json;
    json.beginObject();
    if (notes.unfinished) {
        const app::JournalEntry& entry = *notes.unfinished;
        json.key("unfinishedWrite")
            .beginObject()
            .key("what")
            .value(entry.what)
            .key("source")
            .value(entry.source)
            .key("began")
            .value(entry.began)
            .key("profiles")
            .beginArray();
        for (const int profile : entry.profiles) {
            json.value(profile);
        }
        json.endArray().endObject();
    }
    if (notes.macroAreaDamaged) {
        json.key("macroAreaDamaged").value(true);
    }
    json.endObject();
    std::string members = json.str();
    members.resize(members.rfind('}'));  // the object left open
    const std::string rest = document.substr(1);
    const std::size_t first = rest.find_first_not_of(" \n\t");
    const bool empty = first != std::string::npos && rest[first] == '}';
    return members + (empty ? "" : ",") + rest;
}

}  // namespace tavrinex::cli
