#pragma once
// Clearing what processes that died part-way left behind: temporary files of
// atomic writes whose writer is gone, and the command-line tool's copies of
// the keyboard's configuration and the windows' instance sockets in the
// runtime folder. Only names of our own
// form are touched, and only ones whose writing process no longer exists (or,
// for temporaries named without a process id, that are over an hour old).

#include <filesystem>

namespace tavrinex::platform {

// Removes the stale temporaries in `folder` (not in its subfolders). With
// `onlyCommandLineCopies`, only those of "tavrinexctl-<pid>.fwc" files (in a
// folder that other programs share).
void removeStaleTemporaries(const std::filesystem::path& folder,
                            bool onlyCommandLineCopies = false);

// Removes "tavrinexctl-<pid>.fwc" files of processes that no longer exist.
void removeStaleCommandLineCopies(const std::filesystem::path& folder);

// Removes "tavrinex-<pid>.socket" sockets of windows that no longer exist.
void removeStaleInstanceSockets(const std::filesystem::path& folder);

// The above for the folders the programs write: the per-user data folder,
// the settings folder and the runtime folder. Run once at start.
void removeStaleLeftovers();

}  // namespace tavrinex::platform
