#pragma once
// What every command tells besides its own result, once the keyboard is
// open: a write to it that never ended (the keyboard may hold part of it
// over what it held before), and, for the reads that never look at the
// macros as a whole, a damaged macro area. Both go to stderr as a line each; a read
// still ends with exit code 0, and its JSON document carries them as the
// members "unfinishedWrite" and "macroAreaDamaged".

#include <string>

#include "app/write_journal.h"

namespace tavrinex::cli {

struct CommandNotes;
struct Invocation;
class KeyboardSession;

// The line for a damaged macro area, with the way out.
std::string macroAreaDamagedText();
// The line for a write that never ended, naming it and the way out.
std::string unfinishedWriteText(const app::JournalEntry& entry);

// Looks at the journal of the keyboard just opened, and for the reads that
// do not read the whole macro area (info, profile, lighting show, keys) walks
// the macro area; tells what it finds and notes it in the invocation's
// notes. Returns an exit code: kExitOk, or that of a failed read.
int checkOpenedKeyboard(const Invocation& invocation, KeyboardSession& session);

// `document` (one JSON object) with the notes as its first members; as it
// is when there is nothing to note or it is no object.
std::string withNotes(const std::string& document, const CommandNotes& notes);

}  // namespace tavrinex::cli
