#pragma once
// The keys of the language files, with the section and use of each.

#include <span>
#include <string_view>

namespace tavrinex {

// The three sections of a language file.
enum class TextSection { Text, Light, Mode };

// How the program uses a text: shown as it stands, or as a format that gets
// exactly one integer (%d) or one text (%s) filled in.
enum class TextArgument { None, Integer, String };

struct LanguageKey {
    TextSection section;
    std::string_view key;
    TextArgument argument;
};

// Every key the program looks up in a language file, in every section.
// Both shipped language files hold exactly these keys.
std::span<const LanguageKey> languageKeys();

// "TEXT", "LIGHT" or "MODE".
std::string_view sectionName(TextSection section);

}  // namespace tavrinex
