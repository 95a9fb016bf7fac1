#pragma once
// How the main window's key buttons show their keys' functions.

#include <string>

#include "model/key_function.h"

namespace tavrinex::model {

// Marks the button when the record holds a function and sets its tooltip:
// the key name, then for a function what it is ("… (key: A)").
void describeKeyFunction(int buttonId, const std::string& keyName, const KeyFunctionRecord& record);

// The G-key bank the keyboard reports: 0 bank A, 1 bank B.
int currentGKeyBank();

// Describes the nine G-key buttons of the current bank and the 106 key
// buttons from the current profile's block of the working image.
void refreshKeyButtons();

// Clears every key function of the current profile shown on the window
// (the nine G keys of the current bank and the 106 keys) and marks the
// configuration as changed.
void resetProfileKeyFunctions();

}  // namespace tavrinex::model
