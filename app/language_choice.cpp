#include "app/language_choice.h"

#include <utility>

#include "app/app_paths.h"
#include "app/app_shared.h"
#include "platform/system_language.h"

namespace tavrinex {

namespace {

constexpr char kLanguageValue[] = "dwLanguageId";
// Beside "dwLanguageId": the same identifier when the person chose it. A
// program that does not know this value reads "dwLanguageId" as before.
constexpr char kChosenValue[] = "dwLanguageChosen";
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

bool listed(std::uint32_t id) {
    for (int i = 0; i < 5; ++i) {
        if (kLanguageList[i] == id) {
            return true;
        }
    }
    return false;
}

}  // namespace

LanguageContext processLanguageContext() {
    AppShared& shared = appShared();
    return LanguageContext{shared.settingsKey ? &*shared.settingsKey : nullptr,
                           appPaths().executableFolder, &platform::desktopLanguageIds};
}

std::optional<std::uint32_t> chosenLanguage(const LanguageContext& context) {
    std::uint32_t stored = 0;
    if (context.settingsKey == nullptr ||
        context.settingsKey->readDword(kLanguageValue, stored) != platform::ValueStatus::Ok) {
        return std::nullopt;
    }
    return chosenLanguage(context, stored);
}

std::optional<std::uint32_t> chosenLanguage(const LanguageContext& context,
                                            std::uint32_t storedId) {
    std::uint32_t chosen = 0;
    if (context.settingsKey == nullptr || storedId == 0 ||
        context.settingsKey->readDword(kChosenValue, chosen) != platform::ValueStatus::Ok ||
        chosen != storedId) {
        return std::nullopt;
    }
    return storedId;
}

std::uint32_t desktopLanguage(const LanguageContext& context) {
    if (context.desktopLanguages == nullptr) {
        return kEnglish;
    }
    for (std::uint32_t id : context.desktopLanguages()) {
        for (const LanguageMapping& mapping : kSystemLanguageMapping) {
            if (mapping.from == id) {
                id = mapping.to;
                break;
            }
        }
        if (listed(id)) {
            return id;
        }
    }
    return kEnglish;
}

ChoiceResult chooseLanguage(const LanguageContext& context,
                            std::optional<std::uint32_t> languageId) {
    if (context.settingsKey == nullptr) {
        return ChoiceResult::NotWritten;
    }
    // Both values in one write: a failed write leaves the old choice whole.
    // Following the desktop stores 0 ("nothing chosen"), which an older
    // version reads as it always did.
    const std::uint32_t id = languageId.value_or(0);
    const std::pair<std::string_view, std::uint32_t> values[] = {{kLanguageValue, id},
                                                                 {kChosenValue, id}};
    return context.settingsKey->writeDwords(values) ? ChoiceResult::Kept : ChoiceResult::NotWritten;
}

ChoiceResult chooseLanguage(std::optional<std::uint32_t> languageId) {
    return chooseLanguage(processLanguageContext(), languageId);
}

std::string_view languageLocaleName(std::uint32_t languageId) {
    switch (languageId) {
        case kEnglish:
            return "en_US";
        case kPortugueseFile:
            return "pt_BR";
        default:
            return {};
    }
}

}  // namespace tavrinex
