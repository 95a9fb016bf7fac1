#pragma once
// Conversions between UTF-8 and UTF-16.

#include <cstddef>
#include <string>
#include <string_view>

namespace tavrinex::platform {

// Conversions between UTF-8 (the program's texts) and UTF-16 (the keyboard's
// and the file formats' wide texts). Malformed input never fails: each bad
// sequence becomes U+FFFD.
std::u16string utf8ToUtf16(std::string_view text);
std::string utf16ToUtf8(std::u16string_view text);

// Length of a UTF-8 text counted in UTF-16 code units.
std::size_t utf16Length(std::string_view text);

// The longest prefix of a UTF-8 text that fits in `maxUnits` UTF-16 code
// units, never splitting a character.
std::string_view cutToUtf16Units(std::string_view text, std::size_t maxUnits);

}  // namespace tavrinex::platform
