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
// its button; then sends the whole table to the keyboard. The caller
// refreshes the panel and the key buttons.
void ApplyUserMode();
// The list selected mode `mode`: it becomes the file's selected mode and is
// applied; the panel's user controls and the key buttons follow.
void SelectUserMode(int mode);
// The selected mode's name was edited.
void RenameUserMode(std::string_view name);

}  // namespace tavrinex::lighting
