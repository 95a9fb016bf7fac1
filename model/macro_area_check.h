#pragma once
// Whether a macro area read from the keyboard is one whole area.
//
// Its fields may hold anything their widths allow, for decoding reads all
// of it: a name length up to 255 (decoding keeps 249 characters), an event
// count above 2000 (decoding keeps 2000 and steps over the rest to the
// name), any names flag (decoding takes a name wherever a macro's name
// length is not 0), any repeat count and any event bytes.
//
// What makes an area damaged is its parts not describing each other. A
// write interrupted part-way (the keyboard pulled out during Apply) leaves
// a new header and offset table over old macro bodies: the offsets then no
// longer fall where the macros before them end, and decoding it would show
// macros the person never made. An area that would have decoding read past
// its bytes is damaged too.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <span>

namespace tavrinex::model {

// Where one macro of an area lies: its four-byte head at `offset`, then
// `events` four-byte events, then `nameUnits` UTF-16 units of name.
struct MacroPlace {
    std::size_t offset = 0;
    std::size_t events = 0;     // as the head declares them
    std::size_t nameUnits = 0;  // as the head declares them, 0–255
    [[nodiscard]] std::size_t nameAt() const { return offset + 4 + 4 * events; }
    [[nodiscard]] std::size_t end() const { return nameAt() + 2 * nameUnits; }
};

enum class MacroAreaWalk {
    Whole,    // one whole area, or none at all (no 0x55AA header)
    Damaged,  // the header, offsets and macros do not fit together
    Stopped,  // `reveal` or `visit` ended the walk
};

// Asked for bytes [from, to) of the area before the walk looks at them;
// false ends the walk.
using MacroAreaReveal = std::function<bool(std::size_t from, std::size_t to)>;
// Shown each macro, by its position, once it is known to lie inside the
// area; false ends the walk.
using MacroAreaVisit = std::function<bool(std::size_t index, const MacroPlace& place)>;

// The walk of macroAreaConsistent for an area read on demand: `area` has
// the area's full size (bytes not yet read may hold anything), and the
// walk reveals, in this order, the header, the offset table and each
// macro's head. It never looks at events or names. Either callback may be
// empty.
[[nodiscard]] MacroAreaWalk walkMacroArea(std::span<const std::uint8_t> area,
                                          const MacroAreaReveal& reveal,
                                          const MacroAreaVisit& visit);

// True for an area without the 0x55AA header (a keyboard that never held
// macros) and for one whole area: its size field no larger than the bytes
// held (bytes past it are not the area's), at most 100 macros, the first
// macro right after the offset table, each next one where the one before
// ends (its name included whenever its name length is not 0), the last
// ending at the size field.
[[nodiscard]] bool macroAreaConsistent(std::span<const std::uint8_t> area);

}  // namespace tavrinex::model
