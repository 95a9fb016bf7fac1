#pragma once
// The program's texts in the chosen language, read from the language files.

#include <array>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

#include "platform/key_store.h"

namespace tavrinex {

// The languages the program can show, by language index. Only the first two
// name real files (Lang0409.ini, Lang1046.ini).
inline constexpr std::array<std::uint32_t, 6> kLanguageList{0x0409, 0x1046, 0, 0, 0, 0};

// What a text lookup needs: the settings key holding "dwLanguageId" (null
// when it could not be opened), the folder of the language files and the
// system's language.
struct LanguageContext {
    const platform::RegistryKey* settingsKey = nullptr;
    std::filesystem::path languageFolder;
    std::uint16_t (*systemLanguage)() = nullptr;
};

// The context of this process: the settings key of appShared(), the
// executable's folder and the locale.
LanguageContext processLanguageContext();

// The chosen language identifier, read from "dwLanguageId" on every call;
// on first use it is detected from the system language and stored.
std::uint32_t GetLanguageId(const LanguageContext& context);
std::uint32_t GetLanguageId();

// Position 0–4 of GetLanguageId() in the language list; 0 when not there.
int GetLanguageIndex(const LanguageContext& context);
int GetLanguageIndex();

// <folder>/Lang%04X.ini.
std::filesystem::path languageFilePath(const std::filesystem::path& folder,
                                       std::uint32_t languageId);

// A text of section "TEXT", "LIGHT" or "MODE" in the language of list entry
// `index` (6 or more, or negative, counts as 0). A missing file or key gives
// "#Error"; a key present with an empty value gives an empty text; a longer
// text is cut to 259 characters.
std::string GetText(const LanguageContext& context, std::string_view key, int index);
std::string GetLightText(const LanguageContext& context, std::string_view key, int index);
std::string GetModeText(const LanguageContext& context, std::string_view key, int index);
std::string GetText(std::string_view key, int index);
std::string GetLightText(std::string_view key, int index);
std::string GetModeText(std::string_view key, int index);

}  // namespace tavrinex
