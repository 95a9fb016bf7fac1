#pragma once
// Backup and restore of the key configuration as a profile file (*.fwc).

namespace tavrinex::model {

// Asks for a file to save to and writes the working image there.
void BackupProfiles();

// Asks for a profile file, checks it, loads it into the working image and
// the scratch file and writes all three profiles to the keyboard. A file
// that fails the check changes nothing and says so.
void RestoreProfiles();

}  // namespace tavrinex::model
