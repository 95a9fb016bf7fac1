#pragma once
// The language of the desktop session, as a language identifier.

#include <cstdint>
#include <string_view>
#include <vector>

namespace tavrinex::platform {

// The Windows language identifier (primary language | sublanguage << 10) of
// a POSIX locale name such as "en_GB.UTF-8", "pt_BR" or "de_DE@euro".
// A language without its country takes the language's usual default
// ("pt" → 0x0416); "C", "POSIX", an empty or an unknown locale give 0x0409.
std::uint16_t languageIdFromLocale(std::string_view locale);

// The desktop's languages, most wanted first: one identifier for each entry
// of LANGUAGE (the colon-separated list desktops set, "pt_BR:pt:en") that
// names a known language ("C" and "POSIX" stand for English), then the
// language of the first of LC_ALL, LC_MESSAGES and LANG that is set and not
// empty (an unknown one, or none, gives 0x0409). Never empty; the caller
// takes the first entry it has texts for.
std::vector<std::uint16_t> desktopLanguageIds();

}  // namespace tavrinex::platform
