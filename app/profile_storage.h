#pragma once
// The per-user settings of the application: page, profile list, options.

#include <string>
#include <string_view>

#include "platform/key_store.h"

namespace tavrinex {

// The per-user storage of the application object: values kept under
// HKEY_CURRENT_USER\Software\Tavrinex_Orvanta\<title>\<section>, where the
// title is the program's long name. The page setting, the profile list and
// the recorder option live here (section "PROFILES").
inline constexpr char kApplicationTitle[] = "Brellic Vornex-X Mechanical Keyboard";
inline constexpr char kProfileStorageRoot[] = "HKEY_CURRENT_USER\\Software\\Tavrinex_Orvanta";

std::string profileStorageKey(std::string_view section);

// A missing value, one of the other type, or no store at all reads as the
// default. Writes create the section's key; they fail without a store.
int GetProfileInt(platform::KeyStore* store, std::string_view section, std::string_view entry,
                  int defaultValue);
std::string GetProfileString(platform::KeyStore* store, std::string_view section,
                             std::string_view entry, std::string_view defaultValue);
bool WriteProfileInt(platform::KeyStore* store, std::string_view section, std::string_view entry,
                     int value);
bool WriteProfileString(platform::KeyStore* store, std::string_view section, std::string_view entry,
                        std::string_view value);

}  // namespace tavrinex
