/*
 * Checks how a locale name becomes a numeric language identifier and which environment variable
 * supplies that name. The first test passes names straight to languageIdFromLocale; the second
 * sets the variables and asks systemLanguageId. The environment belongs to the whole process, so
 * the second test saves three variables first and restores them at its end.
 */
#include "platform/system_language.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <optional>
#include <string>

namespace tavrinex::platform {
namespace {

TEST(SystemLanguage, MapsLocaleNamesToLanguageIdentifiers) {
    // The encoding after the dot and the modifier after "@" do not count: "de_DE.UTF-8" and
    // "de_DE@euro" both give 0x0407. A bare "pt" reads as Brazilian, 0x0416, and an unknown
    // language falls back to 0x0409.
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

TEST(SystemLanguage, TakesTheFirstLocaleVariableThatIsSet) {
    // The value is copied because a later setenv may invalidate getenv's pointer. An empty
    // optional means unset, which is kept apart from set but empty.
    const auto keep = [](const char* name) {
        const char* value = std::getenv(name);
        return std::make_pair(std::string(name), value ? std::optional<std::string>(value)
                                                       : std::optional<std::string>());
    };
    const auto saved = {keep("LC_ALL"), keep("LC_MESSAGES"), keep("LANG")};

    ::setenv("LC_ALL", "", 1);
    ::setenv("LC_MESSAGES", "pt_BR.UTF-8", 1);
    ::setenv("LANG", "de_DE.UTF-8", 1);
    // An empty LC_ALL counts as not set, so LC_MESSAGES decides, ahead of LANG.
    EXPECT_EQ(systemLanguageId(), 0x0416);
    ::setenv("LC_ALL", "en_GB.UTF-8", 1);
    EXPECT_EQ(systemLanguageId(), 0x0809);
    ::unsetenv("LC_ALL");
    ::unsetenv("LC_MESSAGES");
    ::unsetenv("LANG");
    EXPECT_EQ(systemLanguageId(), 0x0409);

    for (const auto& [name, value] : saved) {
        // A variable that was unset is removed again, not left behind as an empty one.
        if (value) {
            ::setenv(name.c_str(), value->c_str(), 1);
        } else {
            ::unsetenv(name.c_str());
        }
    }
}

}  // namespace
}  // namespace tavrinex::platform
