/*
 * Decodes UTF-8 strictly, one sequence at a time, and rebuilds a string with control characters
 * and malformed bytes as visible escapes. terminalSafe drives the loop: decodeUtf8At gives the
 * code point and byte count, and isTerminalControl decides between escaping and copying. Malformed
 * input shows by length 0, not by the returned 0, which a real NUL byte gives too.
 */
#include "cli/terminal_text.h"

#include <cstdio>

namespace tavrinex::cli {

bool isTerminalControl(char32_t c) {
    return c < 0x20 || (c >= 0x7F && c <= 0x9F) || (c >= 0x202A && c <= 0x202E) ||
           (c >= 0x2066 && c <= 0x2069);
}

char32_t decodeUtf8At(std::string_view text, std::size_t pos, std::size_t& length) {
    length = 0;
    // pos must lie inside text, as the first byte is read unchecked.
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[pos + i]); };
    const unsigned char lead = byte(0);
    if (lead < 0x80) {
        length = 1;
        return lead;
    }
    std::size_t count = 0;
    char32_t c = 0;
    char32_t lowest = 0;
    // 0xC0 and 0xC1 could only begin overlong forms.
    if (lead >= 0xC2 && lead <= 0xDF) {
        count = 2;
        c = lead & 0x1F;
        lowest = 0x80;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        count = 3;
        c = lead & 0x0F;
        lowest = 0x800;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        count = 4;
        c = lead & 0x07;
        lowest = 0x10000;
    } else {
        return 0;
    }
    if (pos + count > text.size()) {
        return 0;
    }
    for (std::size_t i = 1; i < count; ++i) {
        if ((byte(i) & 0xC0) != 0x80) {
            return 0;
        }
        // E2 82 AC gives 0x2, then 0x82, then 0x20AC.
        c = c << 6 | (byte(i) & 0x3F);
    }
    if (c < lowest || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) {
        return 0;
    }
    length = count;
    return c;
}

std::string terminalSafe(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    char escape[16];
    for (std::size_t pos = 0; pos < text.size();) {
        std::size_t length = 0;
        const char32_t c = decodeUtf8At(text, pos, length);
        if (length == 0) {
            std::snprintf(escape, sizeof escape, "\\x%02X", static_cast<unsigned char>(text[pos]));
            out += escape;
            // Skips a single byte, so a valid sequence right after it is still decoded.
            ++pos;
            continue;
        }
        if (isTerminalControl(c)) {
            std::snprintf(escape, sizeof escape, c < 0x80 ? "\\x%02X" : "\\u%04X",
                          static_cast<unsigned>(c));
            out += escape;
        } else {
            out.append(text.substr(pos, length));
        }
        pos += length;
    }
    return out;
}

}  // namespace tavrinex::cli
