/*
 * Works out which language to speak and reads single texts from that language's INI file.
 * GetLanguageId settles the identifier, GetLanguageIndex turns it into a list position, and the
 * text getters take such a position and lead through lookUp to the file. Nothing is cached here:
 * the settings, the desktop and the file are consulted again on each call. The overloads without a
 * context build one from the process-wide settings and paths.
 */
#include "app/language_texts.h"

#include <cstdio>

#include "platform/private_profile.h"

namespace tavrinex {

namespace {

constexpr char kLanguageValue[] = "dwLanguageId";

// Keeps the subscript inside the six-entry list. Indexes 2 to 5 pass unchanged, and as those
// entries are 0 they lead to Lang0000.ini, not to the English file.
int clampIndex(int index) {
    return (index < 0 || index >= 6) ? 0 : index;
}

std::string lookUp(const LanguageContext& context, const char* section, std::string_view key,
                   int index) {
    const std::filesystem::path file =
        languageFilePath(context.languageFolder, kLanguageList[clampIndex(index)]);
    return platform::iniReadString(file, section, key, "#Error", 260);
}

}  // namespace

std::uint32_t GetLanguageId(const LanguageContext& context) {
    // A value that is missing or of another type is set to "nothing chosen".
    std::uint32_t stored = 0;
    if (context.settingsKey != nullptr &&
        context.settingsKey->readDword(kLanguageValue, stored) != platform::ValueStatus::Ok) {
        context.settingsKey->writeDword(kLanguageValue, 0);
    }
    // The person's choice; else the desktop's language, asked every time so
    // that the program follows a change of the desktop's language.
    if (const std::optional<std::uint32_t> chosen = chosenLanguage(context, stored)) {
        return *chosen;
    }
    return desktopLanguage(context);
}

std::uint32_t GetLanguageId() {
    return GetLanguageId(processLanguageContext());
}

int GetLanguageIndex(const LanguageContext& context) {
    const std::uint32_t id = GetLanguageId(context);
    // A chosen identifier outside the list, say 0x0407, is still what GetLanguageId returns, but
    // here it ends at 0, so the texts are English.
    for (int i = 0; i < 5; ++i) {
        if (kLanguageList[i] == id) {
            return i;
        }
    }
    return 0;
}

int GetLanguageIndex() {
    return GetLanguageIndex(processLanguageContext());
}

std::filesystem::path languageFilePath(const std::filesystem::path& folder,
                                       std::uint32_t languageId) {
    char name[32];
    std::snprintf(name, sizeof name, "Lang%04X.ini", languageId);
    return folder / name;
}

std::string GetText(const LanguageContext& context, std::string_view key, int index) {
    return lookUp(context, "TEXT", key, index);
}
std::string GetLightText(const LanguageContext& context, std::string_view key, int index) {
    return lookUp(context, "LIGHT", key, index);
}
std::string GetModeText(const LanguageContext& context, std::string_view key, int index) {
    return lookUp(context, "MODE", key, index);
}
std::string GetText(std::string_view key, int index) {
    return GetText(processLanguageContext(), key, index);
}
std::string GetLightText(std::string_view key, int index) {
    return GetLightText(processLanguageContext(), key, index);
}
std::string GetModeText(std::string_view key, int index) {
    return GetModeText(processLanguageContext(), key, index);
}

}  // namespace tavrinex
