#pragma once
// The process-wide table of file paths: what the program ships and the per-user folder.

#include <filesystem>
#include <string>

namespace tavrinex {

// The process-wide table of file paths. Everything the program ships lies
// beside the executable; per-user data lies in the per-user folder.
struct AppPaths {
    std::string executableName;               // "tavrinex": finds another instance
    std::filesystem::path executableFolder;   // the folder of the executable
    std::filesystem::path helpFolder;         // <exe>/Help: help page, upgrade package
    std::filesystem::path mainLayoutFile;     // <exe>/Skins/Main.ini
    std::filesystem::path skinFolder;         // <exe>/Skins: images of every skin
    std::filesystem::path userColourPrefix;   // <exe>/Skins/UserDengColor_
    std::filesystem::path profileLayoutFile;  // <exe>/Skins/Profile.ini
    std::filesystem::path profileLayoutFolder;
    std::filesystem::path compositeLayoutFile;  // <exe>/Skins/Composite.ini
    std::filesystem::path compositeLayoutFolder;
    std::filesystem::path daemon;         // <exe>/KbDaemon, started when present
    std::filesystem::path perUserFolder;  // $XDG_DATA_HOME/Vornex_MC7310, set by the window
};

// Builds every entry that lies beside the executable from its full path.
// The per-user folder stays empty until the window sets it.
AppPaths buildAppPaths(const std::filesystem::path& executable);

// The process-wide table.
AppPaths& appPaths();

// The per-user folder of appPaths(), or the platform's when the window has
// not set it yet.
std::filesystem::path perUserFolder();

}  // namespace tavrinex
