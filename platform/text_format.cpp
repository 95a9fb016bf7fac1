/*
 * Puts one argument into a text in a single pass, cuts UTF-8 text between code points and decodes
 * hexadecimal digits. The formatText overloads differ only in the conversion letter they give to
 * fill.
 */
#include "platform/text_format.h"

namespace tavrinex::platform {

namespace {

std::string fill(std::string_view format, char conversion, std::string_view argument) {
    std::string out;
    out.reserve(format.size() + argument.size());
    bool filled = false;
    for (std::size_t i = 0; i < format.size(); ++i) {
        if (format[i] != '%' || i + 1 == format.size()) {
            out += format[i];
            continue;
        }
        const char next = format[i + 1];
        if (next == '%') {
            out += '%';
            ++i;
        } else if (next == conversion && !filled) {
            // The argument is appended without being scanned, so a '%' inside it stays as it is.
            out += argument;
            filled = true;
            ++i;
        } else {
            // Only the '%' is copied; the next round handles the character after it.
            out += '%';
        }
    }
    return out;
}

}  // namespace

std::string formatText(std::string_view format, long long value) {
    return fill(format, 'd', std::to_string(value));
}

std::string formatText(std::string_view format, std::string_view value) {
    return fill(format, 's', value);
}

std::string cutForMessage(std::string_view text, std::size_t limit) {
    std::size_t points = 0;
    // With limit 2, "ab" comes back whole, while "abc" is cut where its third code point starts.
    for (std::size_t at = 0; at < text.size(); ++at) {
        // Each byte that does not continue a sequence starts a code point.
        if ((static_cast<unsigned char>(text[at]) & 0xC0) != 0x80 && points++ == limit) {
            return std::string(text.substr(0, at)) + "\u2026";
        }
    }
    return std::string(text);
}

int hexDigit(char c) {
    if (c >= '0' && c <= '9') {
        return c - '0';
    }
    if (c >= 'a' && c <= 'f') {
        return c - 'a' + 10;
    }
    if (c >= 'A' && c <= 'F') {
        return c - 'A' + 10;
    }
    return -1;
}

}  // namespace tavrinex::platform
