#pragma once
// The backslash escapes shared by the settings store's quoted strings and the tool's JSON.

#include <optional>
#include <string_view>

namespace tavrinex::platform {

// The two-character escape of `c` when it is one of the characters every
// quoted text here escapes (quote, backslash, line feed, carriage return),
// else empty. Formats with more escapes handle those before asking.
[[nodiscard]] std::string_view backslashEscape(char32_t c);

// The character the letter after a backslash stands for, for the escapes
// backslashEscape writes; nothing for any other letter.
[[nodiscard]] std::optional<char> unescapedCharacter(char letter);

}  // namespace tavrinex::platform
