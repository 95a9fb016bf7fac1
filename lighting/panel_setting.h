#pragma once
// Whether the lighting panel is open, kept per user across runs in the
// settings file "wskb.ini" of the per-user folder.

#include <filesystem>

namespace tavrinex::lighting {

std::filesystem::path panelSettingsFile();
// "DengCheck" of section "KEYCOLOR" equals 1.
bool readPanelOpenSetting();
bool writePanelOpenSetting(bool open);

}  // namespace tavrinex::lighting
