#pragma once
// The rules of the macro editor that do not depend on a window: names and
// ids of new macros, the event list with its pauses, the numbers a person
// types, and which keys refer to a macro.

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "model/config_image.h"
#include "model/macro.h"

namespace tavrinex::model {

inline constexpr std::uint32_t kMaxMacroPauseMs = 40000;
inline constexpr int kMaxRepeatCount = 255;

// The next name for a new macro: `prefix` followed by the counter in
// decimal. The counter starts again at 1 when there are no macros; a
// candidate that begins an existing name (ignoring case) is skipped.
// `counter` holds the number used.
std::u16string nextNewMacroName(std::u16string_view prefix, int& counter,
                                std::span<const MacroRecord> macros);

// The smallest id 1–100 that no macro uses; 0 when all are taken.
std::uint16_t smallestFreeMacroId(std::span<const MacroRecord> macros);

// A new macro as Add makes it: named, played once, marked new.
MacroRecord newMacro(std::u16string_view name, std::uint16_t macroId);

// Inserts `event` behind `selectedRow` (−1: at the end) with the pause
// `pause` before it: the row before takes `pause`, the new row the pause
// the row before had (a first row gets 0). An action above 1 counts as a
// press. Returns the new row, or −1 when the list already holds 2000.
int insertMacroEvent(std::vector<MacroEvent>& events, int selectedRow, MacroEvent event,
                     std::uint32_t pause);

// The event that pairs with the one at `row`, or −1 when it has none. A
// press pairs with the next event of its key when that is a release (a
// second press of the key first means the press has no release of its
// own); a release pairs with the previous event of its key when that is a
// press. Changing the key of one event of a pair changes the other with it,
// so that a macro never releases another key than the one it pressed.
int partnerMacroEvent(std::span<const MacroEvent> events, int row);

// Moves the row at `from` with its event and pause to `to`. False when
// either is outside the list.
bool moveMacroEvent(std::vector<MacroEvent>& events, int from, int to);

// A pause as typed: decimal digits, at most 40000 ms, rounded down to a
// multiple of 10. `tooLong` tells that the number was above 40000.
struct TypedPause {
    std::uint32_t pauseMs = 0;
    bool tooLong = false;
};
TypedPause pauseFromText(std::string_view text);

// A repeat count as typed: below 1 (or no number at all) is 1, above 255
// is 255.
int repeatCountFromText(std::string_view text);

// Whether any key record of the image plays the macro with that id.
bool macroIsBound(const ConfigImage& image, std::uint16_t macroId);

// Points the image's macro keys at the macros that stay: a key whose macro
// is gone, or whose id now belongs to a macro added in this editing, falls
// back to its default; a key that plays "macro 0" while macros exist plays
// the first one.
void fixMacroReferences(ConfigImage& image, std::span<const MacroRecord> macros);

// Makes `macros` the image's macro list, in order, none marked new.
void installMacros(ConfigImage& image, std::span<const MacroRecord> macros);

}  // namespace tavrinex::model
