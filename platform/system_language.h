#pragma once
// The language of the desktop session, as a language identifier.

#include <cstdint>
#include <string_view>

namespace tavrinex::platform {

// The Windows language identifier (primary language | sublanguage << 10) of
// a POSIX locale name such as "en_GB.UTF-8", "pt_BR" or "de_DE@euro".
// A language without its country takes the language's usual default
// ("pt" → 0x0416); "C", "POSIX", an empty or an unknown locale give 0x0409.
std::uint16_t languageIdFromLocale(std::string_view locale);

// The system's language identifier from the first of LC_ALL, LC_MESSAGES
// and LANG that is set and not empty.
std::uint16_t systemLanguageId();

}  // namespace tavrinex::platform
