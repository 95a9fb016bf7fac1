#pragma once
// How the main window's key buttons show their keys' functions.

#include <string>
#include <string_view>

#include "model/key_function.h"

namespace tavrinex::model {

// Marks the button when the record holds a function and sets its tooltip:
// the key name, then for a function what it is ("… (key: A)"), and the
// label its face shows for the function, beside `faceName` (the key's own
// short name; empty: `keyName`).
void describeKeyFunction(int buttonId, const std::string& keyName, const KeyFunctionRecord& record,
                         std::string_view faceName = {});

// The profile whose records the window shows: the active one, or 0 while
// it is unknown.
int shownProfile();

// The G-key bank the keyboard reports: 0 bank A, 1 bank B.
int currentGKeyBank();

// The name the window gives G key n (0–8): its bank's name "A1"…"A5" or
// "B1"…"B5" for the first five, "G6"…"G9" for the others.
std::string gKeyName(std::size_t n, int bank);

// The name of a key slot as the window labels its button: a G key's bank
// name, else the key's own name; empty for a slot of no key.
std::string keySlotName(KeySlot slot);

// Describes the nine G-key buttons of the current bank and the 106 key
// buttons from the current profile's block of the working image.
void refreshKeyButtons();

// Describes only the nine G-key buttons (after the keyboard switched its
// bank): their marks and tooltips then speak of the bank now in use.
void refreshGKeyButtons();

// Clears every key function of the current profile shown on the window
// (the nine G keys of the current bank and the 106 keys) and marks the
// configuration as changed.
void resetProfileKeyFunctions();

}  // namespace tavrinex::model
