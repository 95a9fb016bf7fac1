/*
 * Holds both directions of one escape table: what backslashEscape writes for its four characters,
 * unescapedCharacter reads back, so a pair added to one switch must be added to the other too.
 */
#include "platform/quoted_text.h"

namespace tavrinex::platform {

std::string_view backslashEscape(char32_t c) {
    switch (c) {
        case '"':
            return "\\\"";
        case '\\':
            return "\\\\";
        case '\n':
            return "\\n";
        case '\r':
            return "\\r";
        default:
            return {};
    }
}

std::optional<char> unescapedCharacter(char letter) {
    switch (letter) {
        case '"':
            return '"';
        case '\\':
            return '\\';
        case 'n':
            return '\n';
        case 'r':
            return '\r';
        default:
            return std::nullopt;
    }
}

}  // namespace tavrinex::platform
