/*
 * Works on plain lists and on the configuration image passed in, so the caller keeps the state,
 * including the name counter. Typed numbers go through one digit reader whose result is then
 * clamped for pauses or repeat counts. At the end of an edit, key references are repaired against
 * the list while its new marks are still set; installing then stores a copy with the marks
 * cleared.
 */
#include "model/macro_editing.h"

#include <algorithm>
#include <charconv>

namespace tavrinex::model {
namespace {

char16_t foldCase(char16_t c) {
    // Latin letters are the ones a person types in either case; other
    // scripts have no case to fold.
    if ((c >= u'A' && c <= u'Z') || (c >= 0xC0 && c <= 0xDE && c != 0xD7)) {
        // Adding 0x20 turns À–Þ into à–þ. The multiplication sign at 0xD7 sits inside that range
        // but is no letter, so it stays as it is.
        return static_cast<char16_t>(c + 0x20);
    }
    return c;
}

bool beginsWithIgnoringCase(std::u16string_view text, std::u16string_view prefix) {
    if (text.size() < prefix.size()) {
        return false;
    }
    for (std::size_t i = 0; i < prefix.size(); ++i) {
        if (foldCase(text[i]) != foldCase(prefix[i])) {
            return false;
        }
    }
    return true;
}

std::u16string decimal(int value) {
    const std::string digits = std::to_string(value);
    return std::u16string(digits.begin(), digits.end());
}

// The digits of a typed number: leading and trailing blanks allowed. Empty
// when it is no number; "big" when it has more digits than fit.
struct Digits {
    bool valid = false;
    bool big = false;
    std::uint64_t value = 0;
};
Digits readDigits(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) {
        text.remove_prefix(1);
    }
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) {
        text.remove_suffix(1);
    }
    Digits digits;
    if (text.empty() ||
        !std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; })) {
        return digits;
    }
    digits.valid = true;
    // On overflow from_chars leaves the value at 0, so callers must look at the big flag before
    // they trust the number.
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), digits.value);
    digits.big = error == std::errc::result_out_of_range;
    return digits;
}

}  // namespace

std::u16string nextNewMacroName(std::u16string_view prefix, int& counter,
                                std::span<const MacroRecord> macros) {
    if (macros.empty()) {
        counter = 0;
    }
    // Ends: a candidate longer than every name cannot begin one.
    for (;;) {
        // With prefix "M", counter 0 and one macro named "m12", the candidate "M1" begins that
        // name and is skipped, so "M2" is returned and the counter ends at 2.
        ++counter;
        std::u16string candidate(prefix);
        candidate += decimal(counter);
        const bool taken = std::any_of(macros.begin(), macros.end(), [&](const MacroRecord& m) {
            return beginsWithIgnoringCase(m.name, candidate);
        });
        if (!taken) {
            return candidate;
        }
    }
}

std::uint16_t smallestFreeMacroId(std::span<const MacroRecord> macros) {
    for (std::uint16_t id = 1; id <= kMaxMacros; ++id) {
        const bool used = std::any_of(macros.begin(), macros.end(),
                                      [id](const MacroRecord& m) { return m.macroId == id; });
        if (!used) {
            return id;
        }
    }
    return 0;
}

MacroRecord newMacro(std::u16string_view name, std::uint16_t macroId) {
    MacroRecord macro;
    macro.name = cutMacroName(name);
    macro.repeatCount = 1;
    macro.isNew = 1;
    macro.macroId = macroId;
    return macro;
}

int insertMacroEvent(std::vector<MacroEvent>& events, int selectedRow, MacroEvent event,
                     std::uint32_t pause) {
    if (events.size() >= kMaxMacroEvents) {
        return -1;
    }
    if (event.action > 1) {
        event.action = static_cast<std::uint16_t>(MacroAction::Press);
    }
    // A row past the end is treated like −1 and appends. On an empty list this gives row 0, which
    // has no row before it to take the pause.
    const std::size_t row =
        selectedRow >= 0 && static_cast<std::size_t>(selectedRow) < events.size()
            ? static_cast<std::size_t>(selectedRow) + 1
            : events.size();
    if (row == 0) {
        event.pauseMs = 0;
    } else {
        // Each row stores the pause that follows it, so the old gap moves behind the new event.
        // Inserting with pause 50 after a row holding 200 leaves that row with 50 and the new one
        // with 200. The old pause must be read before it is overwritten.
        event.pauseMs = events[row - 1].pauseMs;
        events[row - 1].pauseMs = pause;
    }
    events.insert(events.begin() + static_cast<std::ptrdiff_t>(row), event);
    return static_cast<int>(row);
}

int partnerMacroEvent(std::span<const MacroEvent> events, int row) {
    if (row < 0 || static_cast<std::size_t>(row) >= events.size()) {
        return -1;
    }
    const MacroEvent& event = events[static_cast<std::size_t>(row)];
    const bool press = event.action != static_cast<std::uint16_t>(MacroAction::Release);
    const int step = press ? 1 : -1;
    // The nearest event of the same key decides, and events of other keys are passed over. In
    // press A, press B, release A, row 0 pairs with row 2 and row 1 with nothing.
    for (int i = row + step; i >= 0 && static_cast<std::size_t>(i) < events.size(); i += step) {
        const MacroEvent& other = events[static_cast<std::size_t>(i)];
        if (other.key != event.key) {
            continue;
        }
        const bool otherPress = other.action != static_cast<std::uint16_t>(MacroAction::Release);
        return otherPress != press ? i : -1;
    }
    return -1;
}

bool moveMacroEvent(std::vector<MacroEvent>& events, int from, int to) {
    const auto count = static_cast<int>(events.size());
    if (from < 0 || from >= count || to < 0 || to >= count) {
        return false;
    }
    const MacroEvent moved = events[static_cast<std::size_t>(from)];
    events.erase(events.begin() + from);
    // The target is the final position, counted after the removal, so it needs no adjustment:
    // moving 1 to 3 in A B C D gives A C D B. The largest allowed target is then the end of the
    // shortened list.
    events.insert(events.begin() + to, moved);
    return true;
}

TypedPause pauseFromText(std::string_view text) {
    const Digits digits = readDigits(text);
    TypedPause pause;
    if (!digits.valid) {
        return pause;
    }
    std::uint64_t value = digits.value;
    if (digits.big || value > kMaxMacroPauseMs) {
        pause.tooLong = true;
        value = kMaxMacroPauseMs;
    }
    // Integer division drops the last digit: 1239 becomes 1230. Typing 45000 gives 40000 with the
    // flag set, while blank text has already returned 0 without it.
    pause.pauseMs = static_cast<std::uint32_t>(value / 10 * 10);
    return pause;
}

int repeatCountFromText(std::string_view text) {
    const Digits digits = readDigits(text);
    // The overflow test comes before the test for less than 1, because an overflowing number
    // carries the value 0 and would otherwise become 1 instead of 255.
    if (digits.big || digits.value > static_cast<std::uint64_t>(kMaxRepeatCount)) {
        return kMaxRepeatCount;
    }
    if (!digits.valid || digits.value < 1) {
        return 1;
    }
    return static_cast<int>(digits.value);
}

bool macroIsBound(const ConfigImage& image, std::uint16_t macroId) {
    return std::any_of(
        image.records.begin(), image.records.end(), [macroId](const KeyFunctionRecord& record) {
            return record.kind() == KeyFunctionType::PlayMacro && record.value == macroId;
        });
}

void fixMacroReferences(ConfigImage& image, std::span<const MacroRecord> macros) {
    for (KeyFunctionRecord& record : image.records) {
        if (record.kind() != KeyFunctionType::PlayMacro) {
            continue;
        }
        // Id 0 is settled before the search, which would find no macro for it and reset the key.
        // With an empty list the record stays unchanged.
        if (record.value == 0) {
            if (!macros.empty()) {
                record.value = macros.front().macroId;
            }
            continue;
        }
        const auto kept = std::find_if(macros.begin(), macros.end(), [&](const MacroRecord& m) {
            return m.macroId == record.value;
        });
        // A new macro can reuse the id of a deleted one, so a matching id alone does not prove it
        // is the macro the key was bound to. This needs the list with its new marks intact, not
        // one already cleared by installMacros. Only the type changes; the record keeps its old
        // value.
        if (kept == macros.end() || kept->isNew != 0) {
            record.type = static_cast<std::uint16_t>(KeyFunctionType::Default);
        }
    }
}

void installMacros(ConfigImage& image, std::span<const MacroRecord> macros) {
    // The copy is complete before the image's list is replaced, so the span may refer to that same
    // list, and the caller's own marks stay untouched.
    std::vector<MacroRecord> installed(macros.begin(), macros.end());
    for (MacroRecord& macro : installed) {
        macro.isNew = 0;
    }
    image.macros = std::move(installed);
}

}  // namespace tavrinex::model
