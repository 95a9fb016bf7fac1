/*
 * Picks the language and reads texts from its file. The identifier comes from the settings key or,
 * without a stored choice, from the system language, and is then stored when a key is there. Text
 * lookups don't consult that choice: the caller passes an index, usually obtained from
 * GetLanguageIndex, which selects the file. The overloads without a context build one from the
 * process-wide state on each call, so the paths and the settings key must be set up first.
 */
#include "app/language_texts.h"

#include <cstdio>

#include "app/app_paths.h"
#include "app/app_shared.h"
#include "platform/private_profile.h"
#include "platform/system_language.h"

namespace tavrinex {

namespace {

constexpr char kLanguageValue[] = "dwLanguageId";
constexpr std::uint32_t kEnglish = 0x0409;
constexpr std::uint32_t kPortugueseFile = 0x1046;

struct LanguageMapping {
    std::uint32_t from;
    std::uint32_t to;
};

// System languages that share a language file with another: every English
// variant reads the United States file, and both Portuguese variants read
// the Brazilian Portuguese file 0x1046 (otherwise detection could never pick
// Portuguese, whose list entry is 0x1046 rather than 0x0416).
constexpr LanguageMapping kSystemLanguageMapping[] = {
    {0x0809, kEnglish}, {0x0C09, kEnglish}, {0x1009, kEnglish},        {0x1409, kEnglish},
    {0x1809, kEnglish}, {0x1C09, kEnglish}, {0x2009, kEnglish},        {0x2409, kEnglish},
    {0x2809, kEnglish}, {0x2C09, kEnglish}, {0x0816, kPortugueseFile}, {0x0416, kPortugueseFile},
};

// Keeps the index inside the six-entry list: 6 or -1 becomes 0, while 2 to 5 pass and lead to the
// file name Lang0000.ini.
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

LanguageContext processLanguageContext() {
    AppShared& shared = appShared();
    // The pointer refers to the key inside the shared state, so a context must not outlive a
    // reopening of that key.
    return LanguageContext{shared.settingsKey ? &*shared.settingsKey : nullptr,
                           appPaths().executableFolder, &platform::systemLanguageId};
}

std::uint32_t GetLanguageId(const LanguageContext& context) {
    std::uint32_t stored = 0;
    if (context.settingsKey == nullptr ||
        context.settingsKey->readDword(kLanguageValue, stored) != platform::ValueStatus::Ok) {
        // A failed read counts as no choice, whatever it left in the variable.
        stored = 0;
        if (context.settingsKey != nullptr) {
            context.settingsKey->writeDword(kLanguageValue, 0);
        }
    }
    // A stored identifier is returned without a check against the list; GetLanguageIndex turns an
    // unlisted one into 0.
    if (stored != 0) {
        return stored;
    }
    std::uint32_t detected = context.systemLanguage ? context.systemLanguage() : kEnglish;
    // Mapping comes before the list check: 0x0816 becomes 0x1046, which is listed and stored,
    // whereas 0x0407 has no mapping, isn't listed and ends as 0x0409.
    for (const LanguageMapping& mapping : kSystemLanguageMapping) {
        if (mapping.from == detected) {
            detected = mapping.to;
            break;
        }
    }
    bool listed = false;
    for (int i = 0; i < 5; ++i) {
        listed = listed || kLanguageList[i] == detected;
    }
    const std::uint32_t chosen = listed ? detected : kEnglish;
    if (context.settingsKey != nullptr) {
        context.settingsKey->writeDword(kLanguageValue, chosen);
    }
    return chosen;
}

std::uint32_t GetLanguageId() {
    return GetLanguageId(processLanguageContext());
}

int GetLanguageIndex(const LanguageContext& context) {
    const std::uint32_t id = GetLanguageId(context);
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
    // Four padded upper-case hex digits, so 0x0409 gives Lang0409.ini; even eight digits fit the
    // buffer.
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
