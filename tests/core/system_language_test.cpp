/*
 * Checks how locale names become 16-bit language identifiers and how the environment yields an
 * ordered list of them. The first test feeds names straight to the mapping, with no environment
 * involved. The second sets LANGUAGE, LC_ALL, LC_MESSAGES and LANG for each row, reads the list
 * back, and puts the four variables back at the end, since they belong to the whole test process.
 */
#include "platform/system_language.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <optional>
#include <string>
#include <vector>

namespace tavrinex::platform {
namespace {

TEST(SystemLanguage, MapsLocaleNamesToLanguageIdentifiers) {
    const std::pair<const char*, std::uint16_t> cases[] = {
        {"en_US.UTF-8", 0x0409}, {"en_GB.UTF-8", 0x0809},
        {"en_AU", 0x0C09},       {"pt_BR.UTF-8", 0x0416},
        {"pt_PT.UTF-8", 0x0816}, {"pt", 0x0416},
        {"de_DE.UTF-8", 0x0407}, {"de_DE@euro", 0x0407},
        {"de_AT", 0x0C07},       {"fr_CA.utf8", 0x0C0C},
        {"es_ES", 0x0C0A},       {"zh_TW", 0x0404},
        {"ja_JP.eucJP", 0x0411}, {"en_XX", 0x0409},
        {"sv_AX", 0x041D},  // unlisted country: language default
        {"C", 0x0409},           {"C.UTF-8", 0x0409},
        {"POSIX", 0x0409},       {"", 0x0409},
        {"xx_YY", 0x0409},
    };
    for (const auto& [locale, id] : cases) {
        EXPECT_EQ(languageIdFromLocale(locale), id) << locale;
    }
}

TEST(SystemLanguage, ListsLanguageEntriesThenTheFirstLocaleVariableThatIsSet) {
    // The value is copied into a string because a later setenv may invalidate the pointer that
    // getenv returned.
    const auto keep = [](const char* name) {
        const char* value = std::getenv(name);
        return std::make_pair(std::string(name), value ? std::optional<std::string>(value)
                                                       : std::optional<std::string>());
    };
    const auto saved = {keep("LANGUAGE"), keep("LC_ALL"), keep("LC_MESSAGES"), keep("LANG")};
    const auto set = [](const char* name, const char* value) {
        if (value != nullptr) {
            ::setenv(name, value, 1);
        } else {
            ::unsetenv(name);
        }
    };

    struct Case {
        const char* language;
        const char* lcAll;
        const char* lcMessages;
        const char* lang;
        std::vector<std::uint16_t> ids;
    };
    // An empty LC_ALL counts as unset, so the first row falls through to LC_MESSAGES and yields
    // 0x0416. Repeated identifiers are kept: "pt_BR:pt:en" with LANG en_US gives four entries, not
    // two.
    const Case cases[] = {
        {nullptr, "", "pt_BR.UTF-8", "de_DE.UTF-8", {0x0416}},
        {nullptr, "en_GB.UTF-8", "pt_BR.UTF-8", "de_DE.UTF-8", {0x0809}},
        {nullptr, nullptr, nullptr, nullptr, {0x0409}},
        {"pt_BR", nullptr, nullptr, "C", {0x0416, 0x0409}},
        {"pt_BR:pt:en", nullptr, nullptr, "en_US.UTF-8", {0x0416, 0x0416, 0x0409, 0x0409}},
        // unknown and empty entries are passed over; "C" is English
        {"xx::de_AT:C", nullptr, nullptr, "pt_PT.UTF-8", {0x0C07, 0x0409, 0x0816}},
        {"", nullptr, nullptr, "pt_BR.UTF-8", {0x0416}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.language ? c.language : "(LANGUAGE unset)");
        set("LANGUAGE", c.language);
        set("LC_ALL", c.lcAll);
        set("LC_MESSAGES", c.lcMessages);
        set("LANG", c.lang);
        EXPECT_EQ(desktopLanguageIds(), c.ids);
    }

    // A variable that was unset is removed again, not left behind as an empty string.
    for (const auto& [name, value] : saved) {
        set(name.c_str(), value ? value->c_str() : nullptr);
    }
}

}  // namespace
}  // namespace tavrinex::platform
