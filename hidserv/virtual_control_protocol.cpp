/*
 * Turns one request line into one call on the keyboard and one answer line. The line is split into
 * words, the first picks the branch, and each branch checks its argument count and parses its
 * numbers before it touches the keyboard, so a malformed request changes nothing. The number and
 * fault parsers report bad input as an empty optional, which the branches turn into an "error"
 * answer. Nothing is kept between calls; all state is in the keyboard passed in.
 */
#include "hidserv/virtual_control_protocol.h"

#include <vector>

#include "hidserv/virtual_keyboard.h"

namespace tavrinex::hidserv {
namespace {

// The position is the fault's number, passed on to injectFault: "drop" is 1 and "delay" is 5.
// Reordering would change what numeric requests mean.
constexpr std::string_view kFaultNames[] = {
    "none", "drop", "wrong-command", "error-status", "remove-after", "delay",
};

// Runs of spaces and tabs count as one separator, so a blank line gives no words. The results are
// views into the line and are valid only as long as its text is.
std::vector<std::string_view> words(std::string_view line) {
    std::vector<std::string_view> result;
    std::size_t at = 0;
    while (at < line.size()) {
        const std::size_t start = line.find_first_not_of(" \t", at);
        if (start == std::string_view::npos) {
            break;
        }
        std::size_t end = line.find_first_of(" \t", start);
        if (end == std::string_view::npos) {
            end = line.size();
        }
        result.push_back(line.substr(start, end - start));
        at = end;
    }
    return result;
}

// A false result from the keyboard is reported as its being unplugged.
std::string done(bool ok) {
    return ok ? "ok" : "error the virtual keyboard is unplugged";
}

}  // namespace

std::optional<std::uint32_t> parseNumber(std::string_view text, std::uint32_t maximum) {
    unsigned base = 10;
    // Needs at least one character after the prefix: a bare "0x" stays decimal and then fails at
    // the "x".
    if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
        base = 16;
        text.remove_prefix(2);
    }
    // Ten digits at most, not counting the prefix, leading zeros included. Even ten hexadecimal
    // digits stay below 2^40, so the 64-bit sum cannot overflow before it is compared with the
    // maximum.
    if (text.empty() || text.size() > 10) {
        return std::nullopt;
    }
    std::uint64_t value = 0;
    for (const char c : text) {
        unsigned digit;
        if (c >= '0' && c <= '9') {
            digit = static_cast<unsigned>(c - '0');
        } else if (base == 16 && c >= 'a' && c <= 'f') {
            digit = static_cast<unsigned>(c - 'a' + 10);
        } else if (base == 16 && c >= 'A' && c <= 'F') {
            digit = static_cast<unsigned>(c - 'A' + 10);
        } else {
            return std::nullopt;
        }
        // For "0x1F" the value goes from 1 to 1 * 16 + 15 = 31.
        value = value * base + digit;
    }
    if (value > maximum) {
        return std::nullopt;
    }
    return static_cast<std::uint32_t>(value);
}

std::optional<std::uint32_t> parseFaultKind(std::string_view text) {
    for (std::uint32_t i = 0; i < std::size(kFaultNames); ++i) {
        if (kFaultNames[i] == text) {
            return i;
        }
    }
    // No name matched, so the text may be the number itself: "4" gives 4, the same as
    // "remove-after", while "6" is above the last index, 5, and gives nothing.
    return parseNumber(text, static_cast<std::uint32_t>(std::size(kFaultNames) - 1));
}

std::string hexBytes(std::span<const std::uint8_t> bytes) {
    static constexpr char kDigits[] = "0123456789ABCDEF";
    std::string text;
    // Two digits and a space for each byte, one character more than needed as the first has no
    // space before it.
    text.reserve(bytes.size() * 3);
    for (const std::uint8_t byte : bytes) {
        if (!text.empty()) {
            text += ' ';
        }
        // High half first: 0x1F gives "1", then "F".
        text += kDigits[byte >> 4];
        text += kDigits[byte & 0x0F];
    }
    return text;
}

std::string answerControlLine(VirtualKeyboard& keyboard, std::string_view line) {
    const std::vector<std::string_view> word = words(line);
    if (word.empty()) {
        return "error empty request";
    }
    const std::string_view verb = word[0];
    const std::size_t arguments = word.size() - 1;
    // Runs the action only when the verb stands alone, so "reset now" is refused without resetting
    // anything.
    auto noArguments = [&](auto action) -> std::string {
        if (arguments != 0) {
            return "error " + std::string(verb) + " takes no arguments";
        }
        return action();
    };
    if (verb == "plug") {
        return noArguments([&] {
            keyboard.plug();
            return std::string("ok");
        });
    }
    if (verb == "unplug") {
        return noArguments([&] {
            keyboard.unplug();
            return std::string("ok");
        });
    }
    if (verb == "deny" || verb == "allow") {
        return noArguments([&] {
            // Both verbs share this branch: "deny" passes true, "allow" passes false.
            keyboard.denyAccess(verb == "deny");
            return std::string("ok");
        });
    }
    if (verb == "bank") {
        return noArguments([&] { return done(keyboard.pressBankKey()); });
    }
    if (verb == "lighting") {
        return noArguments([&] { return done(keyboard.pressLightingKey()); });
    }
    if (verb == "reset") {
        return noArguments([&] {
            keyboard.reset();
            return std::string("ok");
        });
    }
    if (verb == "consumer") {
        // The count is checked before word[1] is read, as that element does not exist for a lone
        // verb. A wrong count and a bad number end in the same error.
        const auto code = arguments == 1 ? parseNumber(word[1], 0xFFFF) : std::nullopt;
        if (!code) {
            return "error consumer takes one code, 0 to 0xFFFF";
        }
        return done(keyboard.sendConsumer(static_cast<std::uint16_t>(*code)));
    }
    if (verb == "latency") {
        const auto microseconds = arguments == 1 ? parseNumber(word[1], 10'000'000) : std::nullopt;
        if (!microseconds) {
            return "error latency takes microseconds, 0 to 10000000";
        }
        keyboard.setLatencyUs(*microseconds);
        return "ok";
    }
    if (verb == "firmware") {
        // The version the settings block reports (bytes 8-9), e.g. 0x0100
        // for a keyboard whose firmware wants an update.
        const auto version = arguments == 1 ? parseNumber(word[1], 0xFFFF) : std::nullopt;
        if (!version) {
            return "error firmware takes one version, 0 to 0xFFFF";
        }
        keyboard.setFirmwareVersion(static_cast<std::uint16_t>(*version));
        return "ok";
    }
    if (verb == "fault") {
        if (arguments < 2 || arguments > 4) {
            return "error fault takes a kind, a count and maybe a parameter and a start";
        }
        const auto kind = parseFaultKind(word[1]);
        const auto count = parseNumber(word[2], 0xFFFFFFFFu);
        // A left-out parameter becomes 0, while one that is present but malformed becomes empty
        // and is refused below. The same holds for the start, so "fault drop 2" runs as kind 1,
        // count 2, parameter 0, start 0.
        const auto parameter =
            arguments >= 3 ? parseNumber(word[3], 0xFFFFFFFFu) : std::optional<std::uint32_t>(0);
        const auto after =
            arguments == 4 ? parseNumber(word[4], 0xFFFFFFFFu) : std::optional<std::uint32_t>(0);
        if (!kind || !count || !parameter || !after) {
            return "error unknown fault kind or bad number";
        }
        // The parsers only bound the numbers; whether the parameter suits the kind is for the
        // keyboard to decide.
        if (!keyboard.injectFault(*kind, *count, *parameter, *after)) {
            return "error the fault's parameter is out of range";
        }
        return "ok";
    }
    if (verb == "dump") {
        const auto area = arguments == 1 ? areaFromName(word[1]) : std::nullopt;
        if (!area) {
            return "error dump takes one area: settings, profiles, default-keys, key-tables, "
                   "macros, colours";
        }
        return "ok " + hexBytes(keyboard.readArea(*area));
    }
    return "error unknown request \"" + std::string(verb) + "\"";
}

}  // namespace tavrinex::hidserv
