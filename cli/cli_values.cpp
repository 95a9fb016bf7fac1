/*
 * Converts command-line text to checked values and colours back to text. The parsers print nothing
 * and return an empty optional for bad input, which leaves the wording of the failure to the
 * caller.
 */
#include "cli/cli_values.h"

#include <cstdio>

#include "platform/text_format.h"

namespace tavrinex::cli {

std::optional<long long> parseNumber(std::string_view text, long long low, long long high,
                                     bool hex) {
    int base = 10;
    // A bare "0x" is too short for this branch, stays decimal and fails at the 'x'.
    if (hex && text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
        base = 16;
        text.remove_prefix(2);
    }
    bool negative = false;
    if (base == 10 && !text.empty() && text.front() == '-') {
        negative = true;
        text.remove_prefix(1);
    }
    // Twelve digits at most, leading zeros included, so the sum below cannot overflow: even
    // 0xFFFFFFFFFFFF is below 2^48. The range is checked only after that.
    if (text.empty() || text.size() > 12) {
        return std::nullopt;
    }
    long long value = 0;
    for (char c : text) {
        const int digit = platform::hexDigit(c);
        // hexDigit also knows the letters, so the base must be compared: 'A' is 10 and is refused
        // in a decimal number.
        if (digit < 0 || digit >= base) {
            return std::nullopt;
        }
        value = value * base + digit;
    }
    if (negative) {
        value = -value;
    }
    if (value < low || value > high) {
        return std::nullopt;
    }
    return value;
}

std::optional<lighting::Colour> parseColour(std::string_view text) {
    if (!text.empty() && text.front() == '#') {
        text.remove_prefix(1);
    }
    if (text.size() != 6) {
        return std::nullopt;
    }
    int bytes[3];
    for (int i = 0; i < 3; ++i) {
        const int high = platform::hexDigit(text[2 * i]);
        const int low = platform::hexDigit(text[2 * i + 1]);
        if (high < 0 || low < 0) {
            return std::nullopt;
        }
        // Two digits make one byte: "1F" gives 1 * 16 + 15 = 31.
        bytes[i] = high * 16 + low;
    }
    return lighting::makeColour(static_cast<std::uint8_t>(bytes[0]),
                                static_cast<std::uint8_t>(bytes[1]),
                                static_cast<std::uint8_t>(bytes[2]));
}

std::string formatColour(lighting::Colour colour) {
    char text[8];
    std::snprintf(text, sizeof text, "%02X%02X%02X", lighting::redOf(colour),
                  lighting::greenOf(colour), lighting::blueOf(colour));
    return text;
}

}  // namespace tavrinex::cli
