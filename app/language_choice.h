#pragma once
// Which language the program speaks: the person's choice, else the desktop's.

#include <array>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string_view>
#include <vector>

#include "platform/key_store.h"

namespace tavrinex {

// The languages the program can show, by language index. Only the first two
// name real files (Lang0409.ini, Lang1046.ini).
inline constexpr std::array<std::uint32_t, 6> kLanguageList{0x0409, 0x1046, 0, 0, 0, 0};
// How many entries of the list name a language with files.
inline constexpr int kShippedLanguageCount = 2;

// What the language choice needs: the settings key holding "dwLanguageId"
// (null when it could not be opened), the folder of the language files and
// the desktop's languages, most wanted first.
struct LanguageContext {
    const platform::RegistryKey* settingsKey = nullptr;
    std::filesystem::path languageFolder;
    std::vector<std::uint16_t> (*desktopLanguages)() = nullptr;
};

// The context of this process: the settings key of appShared(), the
// executable's folder and the desktop session's variables.
LanguageContext processLanguageContext();

// The language the person chose in the window, or nothing when the program
// follows the desktop. A choice is "dwLanguageId" together with
// "dwLanguageChosen" holding the same identifier. Older versions stored the
// detected language in "dwLanguageId" alone; such a value is no choice.
std::optional<std::uint32_t> chosenLanguage(const LanguageContext& context);
// The same for a "dwLanguageId" already read as `storedId`.
std::optional<std::uint32_t> chosenLanguage(const LanguageContext& context, std::uint32_t storedId);

// The first of the desktop's languages that has language files (every
// English variant reads the English file, both Portuguese ones the
// Brazilian Portuguese file); English when none has.
std::uint32_t desktopLanguage(const LanguageContext& context);

// What choosing a language in the window can come to.
enum class ChoiceResult { Kept, NotWritten };

// Keeps `languageId` as the person's choice, or (nothing) goes back to
// following the desktop. NotWritten when the settings could not be
// written: then nothing changed.
[[nodiscard]] ChoiceResult chooseLanguage(const LanguageContext& context,
                                          std::optional<std::uint32_t> languageId);
[[nodiscard]] ChoiceResult chooseLanguage(std::optional<std::uint32_t> languageId);

// The locale name of a listed language ("en_US", "pt_BR"), for the names of
// other programs' files in that language; empty for any other identifier.
std::string_view languageLocaleName(std::uint32_t languageId);

}  // namespace tavrinex
