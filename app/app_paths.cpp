/*
 * Derives the locations of the shipped files from the executable's path and holds them in one
 * process-wide table, which starts out empty and has to be filled before its entries mean
 * anything.
 */
#include "app/app_paths.h"

#include "platform/paths.h"

namespace tavrinex {

AppPaths buildAppPaths(const std::filesystem::path& executable) {
    AppPaths paths;
    paths.executableName = executable.filename().string();
    paths.executableFolder = executable.parent_path();
    // Refers to the member set just above, so that assignment has to come first; for
    // /opt/t/tavrinex the help folder becomes /opt/t/Help.
    const std::filesystem::path& folder = paths.executableFolder;
    paths.helpFolder = folder / "Help";
    paths.skinFolder = folder / "Skins";
    paths.mainLayoutFile = paths.skinFolder / "Main.ini";
    paths.userColourPrefix = paths.skinFolder / "UserDengColor_";
    paths.profileLayoutFile = paths.skinFolder / "Profile.ini";
    paths.profileLayoutFolder = paths.skinFolder;
    paths.compositeLayoutFile = paths.skinFolder / "Composite.ini";
    paths.compositeLayoutFolder = paths.skinFolder;
    paths.daemon = folder / "KbDaemon";
    return paths;
}

AppPaths& appPaths() {
    static AppPaths paths;
    return paths;
}

std::filesystem::path perUserFolder() {
    const std::filesystem::path& folder = appPaths().perUserFolder;
    return folder.empty() ? platform::perUserDataFolder() : folder;
}

}  // namespace tavrinex
