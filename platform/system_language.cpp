/*
 * Maps POSIX locale names to language identifiers through a fixed table and builds the desktop's
 * list from environment variables. Both public functions rely on knownLanguageId, which answers 0
 * for an unknown language. languageIdFromLocale turns that 0 into 0x0409, while the LANGUAGE loop
 * uses it to skip the entry.
 */
#include "platform/system_language.h"

#include <cstdlib>
#include <string>

namespace tavrinex::platform {

namespace {

// The low ten bits of the identifier are the primary language, the rest the sublanguage: 0x0809
// for "en_GB" is 0x09 | 2 << 10. No entry may use 0, which lookup returns for no match.
struct LocaleLanguage {
    std::string_view locale;  // "ll" (language default) or "ll_CC"
    std::uint16_t id;
};

// Language-with-country pairs first; each language's plain entry gives the
// identifier for its other countries and for the bare language code.
constexpr LocaleLanguage kLocales[] = {
    {"en_US", 0x0409}, {"en_GB", 0x0809}, {"en_AU", 0x0C09}, {"en_CA", 0x1009}, {"en_NZ", 0x1409},
    {"en_IE", 0x1809}, {"en_ZA", 0x1C09}, {"en_JM", 0x2009}, {"en_BZ", 0x2809}, {"en_TT", 0x2C09},
    {"en_ZW", 0x3009}, {"en_PH", 0x3409}, {"en_IN", 0x4009}, {"en_MY", 0x4409}, {"en_SG", 0x4809},
    {"en", 0x0409},    {"pt_BR", 0x0416}, {"pt_PT", 0x0816}, {"pt", 0x0416},    {"de_DE", 0x0407},
    {"de_CH", 0x0807}, {"de_AT", 0x0C07}, {"de_LU", 0x1007}, {"de_LI", 0x1407}, {"de", 0x0407},
    {"fr_FR", 0x040C}, {"fr_BE", 0x080C}, {"fr_CA", 0x0C0C}, {"fr_CH", 0x100C}, {"fr_LU", 0x140C},
    {"fr", 0x040C},    {"es_ES", 0x0C0A}, {"es_MX", 0x080A}, {"es_GT", 0x100A}, {"es_CR", 0x140A},
    {"es_PA", 0x180A}, {"es_DO", 0x1C0A}, {"es_VE", 0x200A}, {"es_CO", 0x240A}, {"es_PE", 0x280A},
    {"es_AR", 0x2C0A}, {"es_EC", 0x300A}, {"es_CL", 0x340A}, {"es_UY", 0x380A}, {"es_PY", 0x3C0A},
    {"es_BO", 0x400A}, {"es_SV", 0x440A}, {"es_HN", 0x480A}, {"es_NI", 0x4C0A}, {"es_PR", 0x500A},
    {"es_US", 0x540A}, {"es", 0x0C0A},    {"it_IT", 0x0410}, {"it_CH", 0x0810}, {"it", 0x0410},
    {"nl_NL", 0x0413}, {"nl_BE", 0x0813}, {"nl", 0x0413},    {"sv_SE", 0x041D}, {"sv_FI", 0x081D},
    {"sv", 0x041D},    {"zh_CN", 0x0804}, {"zh_TW", 0x0404}, {"zh_HK", 0x0C04}, {"zh_SG", 0x1004},
    {"zh_MO", 0x1404}, {"zh", 0x0804},    {"ar_SA", 0x0401}, {"ar_EG", 0x0C01}, {"ar", 0x0401},
    {"bg", 0x0402},    {"ca", 0x0403},    {"cs", 0x0405},    {"da", 0x0406},    {"el", 0x0408},
    {"fi", 0x040B},    {"he", 0x040D},    {"hu", 0x040E},    {"is", 0x040F},    {"ja", 0x0411},
    {"ko", 0x0412},    {"nb", 0x0414},    {"no", 0x0414},    {"nn", 0x0814},    {"pl", 0x0415},
    {"ro", 0x0418},    {"ru", 0x0419},    {"hr", 0x041A},    {"sk", 0x041B},    {"sq", 0x041C},
    {"th", 0x041E},    {"tr", 0x041F},    {"ur", 0x0420},    {"id", 0x0421},    {"uk", 0x0422},
    {"be", 0x0423},    {"sl", 0x0424},    {"et", 0x0425},    {"lv", 0x0426},    {"lt", 0x0427},
    {"fa", 0x0429},    {"vi", 0x042A},    {"hy", 0x042B},    {"eu", 0x042D},    {"mk", 0x042F},
    {"af", 0x0436},    {"ka", 0x0437},    {"hi", 0x0439},    {"ms", 0x043E},    {"kk", 0x043F},
    {"sw", 0x0441},    {"bn", 0x0445},    {"ta", 0x0449},    {"gl", 0x0456},    {"sr", 0x081A},
};

constexpr std::uint16_t kEnglishUnitedStates = 0x0409;

// The comparison is exact, case included: "en_gb" is not found as a pair and ends up with the
// plain "en" entry, 0x0409.
std::uint16_t lookup(std::string_view name) {
    for (const LocaleLanguage& entry : kLocales) {
        if (entry.locale == name) {
            return entry.id;
        }
    }
    return 0;
}

// The identifier of a locale name, 0 when its language is not known.
std::uint16_t knownLanguageId(std::string_view locale) {
    // "ll_CC.codeset@modifier": only language and country matter.
    locale = locale.substr(0, locale.find_first_of(".@"));
    const std::size_t underscore = locale.find('_');
    // Without an underscore the position is npos, and substr then takes the whole name as the
    // language.
    const std::string_view language = locale.substr(0, underscore);
    // The codeset is already cut off, so "C.UTF-8" arrives here as "C".
    if (language == "C" || language == "POSIX") {
        return kEnglishUnitedStates;
    }
    // A pair missing from the table falls through to its language: "de_BE" is not listed, so "de"
    // gives 0x0407.
    if (underscore != std::string_view::npos) {
        if (std::uint16_t id = lookup(locale)) {
            return id;
        }
    }
    // The language is empty for an empty name and for one such as "_US".
    return language.empty() ? 0 : lookup(language);
}

}  // namespace

std::uint16_t languageIdFromLocale(std::string_view locale) {
    const std::uint16_t id = knownLanguageId(locale);
    return id != 0 ? id : kEnglishUnitedStates;
}

// Repeated identifiers are kept: "pt_BR:pt:en" gives 0x0416, 0x0416 and 0x0409 before the locale's
// own entry.
std::vector<std::uint16_t> desktopLanguageIds() {
    std::vector<std::uint16_t> ids;
    if (const char* list = std::getenv("LANGUAGE")) {
        std::string_view rest = list;
        while (!rest.empty()) {
            const std::size_t colon = rest.find(':');
            // Empty entries between colons and unknown languages both give 0 and are skipped, so
            // they add no English ahead of a later known language.
            if (const std::uint16_t id = knownLanguageId(rest.substr(0, colon))) {
                ids.push_back(id);
            }
            // After the last entry the rest becomes empty, which ends the loop.
            rest = colon == std::string_view::npos ? std::string_view() : rest.substr(colon + 1);
        }
    }
    std::uint16_t locale = kEnglishUnitedStates;
    for (const char* variable : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        const char* value = std::getenv(variable);
        if (value != nullptr && value[0] != '\0') {
            locale = languageIdFromLocale(value);
            // The first variable with a value decides, even when its language is unknown:
            // LC_ALL=xx gives 0x0409 although LANG may say de_DE.
            break;
        }
    }
    ids.push_back(locale);
    return ids;
}

}  // namespace tavrinex::platform
