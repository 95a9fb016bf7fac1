#pragma once
// Backup and restore of the key configuration as a profile file (*.fwc).

#include <string>

namespace tavrinex::model {

// The file dialogs' filter for profile files in the language's words:
// "<profiles> (*.fwc)|*.fwc|<all files> (*.*)|*.*||".
std::string profileFileFilter(int language);

// Asks for a file to save to, writes the working image there and says
// whether that worked.
void BackupProfiles();

// Asks for a profile file, checks it, asks before replacing what the
// keyboard holds, loads it into the working image and the scratch file and
// writes all three profiles to the keyboard; then says whether that worked.
// A file that fails the check, or a "No", changes nothing.
void RestoreProfiles();

}  // namespace tavrinex::model
