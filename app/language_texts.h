#pragma once
// The program's texts in the chosen language, read from the language files.

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

#include "app/language_choice.h"

namespace tavrinex {

// The language identifier the program speaks, worked out on every call: the
// person's choice (chosenLanguage), else the desktop's (desktopLanguage).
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
