/*
 * Turns a comma-separated argument into a list of macro events and gives up at the first bad item,
 * with a message in the caller's string. Each item is read from its end: the pause comes off
 * first, then down or up, and what is left is the key name, which may thus contain blanks. The
 * helpers return views into the caller's text, not copies.
 */
#include "cli/macro_arguments.h"

#include "cli/cli_values.h"
#include "cli/key_arguments.h"
#include "model/key_tables.h"
#include "platform/ini_document.h"

namespace tavrinex::cli {
namespace {

std::string_view trim(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) {
        text.remove_prefix(1);
    }
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) {
        text.remove_suffix(1);
    }
    return text;
}

// Splits off the last blank-separated word.
std::string_view lastWord(std::string_view& text) {
    text = trim(text);
    const std::size_t blank = text.find_last_of(" \t");
    const std::string_view word = blank == std::string_view::npos ? text : text.substr(blank + 1);
    text = blank == std::string_view::npos ? std::string_view() : trim(text.substr(0, blank));
    return word;
}

}  // namespace

std::optional<std::vector<model::MacroEvent>> parseMacroEvents(std::string_view text,
                                                               std::string& error) {
    std::vector<model::MacroEvent> events;
    std::size_t start = 0;
    // With `<=`, an empty text or a trailing comma gives one empty item, which is refused; after
    // the last item start is size + 1 and the loop ends.
    while (start <= text.size()) {
        const std::size_t comma = std::min(text.find(',', start), text.size());
        std::string_view item = trim(text.substr(start, comma - start));
        start = comma + 1;
        const std::string whole(item);
        const std::string_view pause = lastWord(item);
        const std::string_view action = lastWord(item);
        const std::string_view key = item;
        const auto ms = parseNumber(pause, 0, kMaxPauseMs);
        const bool down = platform::equalsIgnoreCase(action, "down");
        const auto code = parseKeyCode(key);
        // A key code without a place in the key list is refused too. `!code` has to stay ahead of
        // the dereference.
        if (!ms || (!down && !platform::equalsIgnoreCase(action, "up")) || !code ||
            model::listIndexFromKeyCode(*code) == model::kNoListIndex) {
            error = "bad macro event \"" + whole +
                    "\": give a key name, down or up, and a pause of 0-40000 ms";
            return std::nullopt;
        }
        model::MacroEvent event;
        event.key = *code;
        event.action = static_cast<std::uint16_t>(down ? model::MacroAction::Press
                                                       : model::MacroAction::Release);
        // 125 becomes 125 / 10 * 10 = 120, and a pause under 10 becomes 0.
        event.pauseMs = static_cast<std::uint32_t>(*ms / 10 * 10);
        events.push_back(event);
        if (events.size() > model::kMaxMacroEvents) {
            error = "a macro holds at most 2000 events";
            return std::nullopt;
        }
    }
    return events;
}

}  // namespace tavrinex::cli
