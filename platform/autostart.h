#pragma once
// Starting at login through the desktop's autostart folders: the package puts
// an entry (starting the program hidden with "/Start") into
// $XDG_CONFIG_DIRS/autostart; the person switches it off or on with an entry
// of the same name in $XDG_CONFIG_HOME/autostart, which overrides it.

#include <filesystem>
#include <string>
#include <vector>

namespace tavrinex::platform {

inline constexpr char kAutostartEntryName[] = "org.tavrinex.Tavrinex.desktop";

struct AutostartFolders {
    std::filesystem::path user;                 // $XDG_CONFIG_HOME/autostart
    std::vector<std::filesystem::path> system;  // each of $XDG_CONFIG_DIRS + /autostart
};
// The folders of this session's environment.
AutostartFolders autostartFolders();

// Whether the program starts at login: the user's entry decides when there
// is one (Hidden=true or X-GNOME-Autostart-enabled=false switch it off),
// else a system entry.
[[nodiscard]] bool autostartEnabled(const AutostartFolders& folders);

// Writes the user's entry: on, an entry starting `program` with "/Start";
// off, one that hides the system entry. False when it cannot be written.
[[nodiscard]] bool setAutostart(const AutostartFolders& folders, bool on,
                                const std::filesystem::path& program);

}  // namespace tavrinex::platform
