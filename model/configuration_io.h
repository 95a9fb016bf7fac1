#pragma once
// The configuration between the keyboard and the configuration image.

#include <filesystem>

namespace tavrinex::model {

// Reads the key tables of the three profiles and the macro area from the
// keyboard and writes them as an image file. 1 done, 0 failure.
int ReadImageFromKeyboard(const std::filesystem::path& file);

// Replaces the working image with the keyboard's configuration (through the
// scratch file), or with an empty image when it cannot be read; refreshes
// the key buttons; unless `keepPending`, clears the pending changes.
int ReloadFromKeyboard(bool keepPending);

// Packs the working image into the snapshot and writes it to the keyboard:
// all three profiles, or only the active one. Caller holds the working lock.
// Returns the write's result (1 success).
int MakeSnapshotAndWrite(bool allProfiles);

// Writes the snapshot image to the keyboard: the macro area (with names
// when they fit) and the key tables. 1 success, 0 failure.
int writeConfiguration(bool allProfiles);

}  // namespace tavrinex::model
