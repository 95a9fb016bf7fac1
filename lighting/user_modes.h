#pragma once
// The user modes of the shown profile on the lighting panel: the list of
// their names, applying the selected one to the keys and the keyboard,
// switching and renaming.

#include <string>
#include <string_view>

namespace tavrinex::lighting {

// The name shown for a user mode: the name in the profile's file, unless
// that is still a default name of the mode — the template's, or the mode's
// name in a language file — which is shown in the language the program
// speaks instead. Nothing is written: the file keeps what it holds, and a
// name the person gave is shown as it stands.
std::string userModeDisplayName(int profile, int mode);

// The view's user mode list takes the ten names of the shown profile's
// file, and selects the file's selected mode.
void RefillUserModeList();
// Loads the shown profile's selected mode: its tool and colours into the
// state, each key's colour into the key colour table and its base flag onto
// its button. Nothing is sent: this is what the window shows of a keyboard
// it has just met, whose colours only the person may replace.
void LoadUserMode();
// As LoadUserMode, then sends the whole table to the keyboard: the person
// chose the mode (or the defaults). The caller refreshes the panel and the
// key buttons.
void ApplyUserMode();
// The list selected mode `mode`: it becomes the file's selected mode and is
// applied; the panel's user controls and the key buttons follow. The mode
// already selected is loaded again but not sent.
void SelectUserMode(int mode);

// The answers to the question about a keyboard whose colours this computer
// never wrote. Keeping the keyboard's sends nothing; sending this computer's
// writes each profile's selected mode, all 126 LEDs, to the keyboard. Both
// are remembered for the keyboard, so the question is not asked again.
void KeepKeyboardColours();
void SendComputerColours();
// The selected mode's name was edited.
void RenameUserMode(std::string_view name);

}  // namespace tavrinex::lighting
