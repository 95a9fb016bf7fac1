/*
 * Keeps the flag as the text "1" or "0" and reads it back as an integer, with 0 (closed) as the
 * default.
 */
#include "lighting/panel_setting.h"

#include "app/app_paths.h"
#include "platform/private_profile.h"

namespace tavrinex::lighting {

std::filesystem::path panelSettingsFile() {
    return perUserFolder() / "wskb.ini";
}

bool readPanelOpenSetting() {
    // Values other than 1, such as 2, count as closed.
    return platform::iniReadInt(panelSettingsFile(), "KEYCOLOR", "DengCheck", 0) == 1;
}

bool writePanelOpenSetting(bool open) {
    return platform::iniWriteString(panelSettingsFile(), "KEYCOLOR", "DengCheck", open ? "1" : "0");
}

}  // namespace tavrinex::lighting
