#pragma once
// The keyboard's macro area: a 16-byte header (0x55AA, total size, macro
// count, names flag), a table of 16-bit offsets, then each macro — event
// count, repeat count, name length, four-byte events, and the name when the
// area carries names.

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "model/key_function.h"
#include "model/macro.h"

namespace tavrinex::model {

inline constexpr std::uint16_t kMacroAreaMagic = 0x55AA;
inline constexpr std::size_t kMacroAreaHeaderSize = 16;
// The largest pause one event can carry: 4095 units of 10 ms.
inline constexpr std::uint32_t kMaxEventPauseMs = 40950;

struct MacroAreaSizes {
    std::size_t withNames = 0;
    std::size_t withoutNames = 0;
};

MacroAreaSizes macroAreaSize(std::span<const MacroRecord> macros);

// The four bytes of one event. A pause longer than the field holds is sent
// as the longest pause (4095 units), never wrapped.
std::array<std::uint8_t, 4> encodeMacroEvent(const MacroEvent& event);

// Fills `area` (exactly the size macroAreaSize gives for `names`).
void encodeMacroArea(std::span<const MacroRecord> macros, std::span<std::uint8_t> area, bool names);

// The macros of an area read from the keyboard, ids 1, 2, … in list order.
// Untrusted input: nothing past the area is read. A macro whose offset or
// head lies outside the area ends the list there; events that do not fit
// are left out; a name that does not fit is replaced by the default name
// (`namePrefix` followed by the macro's position + 1). At most 100 macros.
// An area without the 0x55AA header holds no macros.
std::vector<MacroRecord> decodeMacroArea(std::span<const std::uint8_t> area,
                                         const std::u16string& namePrefix);

// The same with the prefix from the language file ("MACRO_NEW_PREFIX").
std::vector<MacroRecord> decodeMacroArea(std::span<const std::uint8_t> area);

}  // namespace tavrinex::model
