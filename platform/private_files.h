#pragma once
// The program's own folders and files are the person's alone: macros can
// hold typed text, passwords included, and home folders are often open to
// everyone (0755). Folders are made 0700 and files written 0600; what an
// earlier version left more open is tightened at start.

#include <filesystem>

namespace tavrinex::platform {

// Makes `folder` and any missing folder above it with mode 0700 (folders
// that exist are left as they are). 0, or the errno of the step that failed.
int createPrivateFolders(const std::filesystem::path& folder);

// When `folder` is a folder of this user: takes group and other access from
// it (0700) and from the regular files and folders of this user in it
// (0600 and 0700), saying so on the diagnostic channel. Symbolic links are
// not followed; what belongs to someone else is left alone.
void tightenPrivateFolder(const std::filesystem::path& folder);

// The folders the programs keep their files in: the settings folder, the
// per-user data folder and the virtual keyboard's state folder. Run once at
// start.
void tightenPrivateFolders();

}  // namespace tavrinex::platform
