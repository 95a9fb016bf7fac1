#pragma once
// Backup and restore of the key configuration as a profile file (*.fwc).

#include <string>

#include "model/model_ui.h"

namespace tavrinex::model {

// The file dialogs' filter for profile files in the language's words:
// "<profiles> (*.fwc)|*.fwc|<all files> (*.*)|*.*||".
std::string profileFileFilter(int language);

// Asks for a file to save to, writes the working image there and says
// whether that worked. The file is written through `background` when given.
void BackupProfiles(BackgroundWork* background = nullptr);

// Asks for a profile file, checks it, asks before replacing what the
// keyboard holds, loads it into the working image and the scratch file and
// writes all three profiles to the keyboard; then says whether that worked.
// A file that fails the check, or a "No", changes nothing. The scratch file
// and the keyboard are written through `background` when given.
void RestoreProfiles(BackgroundWork* background = nullptr);

}  // namespace tavrinex::model
